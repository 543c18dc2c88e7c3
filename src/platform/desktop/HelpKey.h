#pragma once

class QWidget;

namespace tavo::platform {

class HelpEngine;

// F1 anywhere in `window` opens help topic `topic`, the topic of the window's Help button, whether that button
// can be clicked now or not. Menus handle F1 themselves (their items' topics).
void InstallHelpKey(QWidget& window, HelpEngine& help, int topic);

}  // namespace tavo::platform
