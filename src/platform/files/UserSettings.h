#pragma once

#include <QSettings>

#include <cstddef>
#include <memory>
#include <string>

namespace tavo::platform {

// The user's configuration for what the options file does not hold (the options file keeps its fixed lines):
// "<XDG config folder>/zarelo/zarelo.conf" in INI form, the folder being $XDG_CONFIG_HOME when that is an
// absolute path and ~/.config otherwise. Each part of the program keeps its settings in a group of its own.
//
// The file is read as the program reads every file it keeps for itself: only a regular file of at most
// kMaxUserSettingsBytes, looked at without waiting before QSettings opens it (QSettings opens its file without
// a look at what it is, and a named pipe with no writer would hold it, and the program, for ever). Anything
// else in its place (a pipe, a device, a folder, a file that large or one that cannot be read) is left alone
// for the rest of the run: the settings read as their defaults, and what is set is kept in a file of the
// program's own until it ends. UserSettingsProblem() says why.
std::unique_ptr<QSettings> OpenUserSettings();

// Where OpenUserSettings() keeps the file, for messages and tests.
QString UserSettingsPath();

inline constexpr std::size_t kMaxUserSettingsBytes = std::size_t{1} << 20;

// Why the user's configuration file is left alone, as a message that names it (Windows-1252, lines broken by
// CR LF), the first time this is asked after OpenUserSettings() found it so; empty otherwise, and every later
// time, so that it is said once.
std::string TakeUserSettingsProblem();

}  // namespace tavo::platform
