#pragma once

#include <QSettings>

#include <memory>

namespace tavo::platform {

// The user's configuration for what the options file does not hold (the options file keeps its fixed lines):
// "<XDG config folder>/zarelo/zarelo.conf" in INI form, the folder being $XDG_CONFIG_HOME when that is an
// absolute path and ~/.config otherwise. Each part of the program keeps its settings in a group of its own.
std::unique_ptr<QSettings> OpenUserSettings();

// Where OpenUserSettings() keeps the file, for messages and tests.
QString UserSettingsPath();

}  // namespace tavo::platform
