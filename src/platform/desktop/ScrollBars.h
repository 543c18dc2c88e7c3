#pragma once

namespace tavo::platform {

// Which scroll bars a memo shows. One that is on is always shown, one that is off never is.
enum class ScrollBars { None, Horizontal, Vertical, Both };

}  // namespace tavo::platform
