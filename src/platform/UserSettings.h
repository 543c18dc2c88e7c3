#pragma once

#include <QSettings>

#include <memory>

namespace tavo::platform {

// The user's configuration for what the options file does not hold (never "tavow.def"):
// "<XDG config folder>/zarelo/zarelo.conf", INI format ($XDG_CONFIG_HOME when absolute, else ~/.config).
std::unique_ptr<QSettings> OpenUserSettings();

}  // namespace tavo::platform
