#pragma once
// What the demo programs share: their command line, the watchdog of a snapshot run and the
// application that shows the demo's window.

#include <functional>
#include <string>

class ZWindow;

// Runs a demo program. Without arguments it shows the window `makeWindow` makes until the
// window is closed, and answers 0. With --snapshot FILE it also runs `snapshot` on the window
// and FILE on a thread of its own, quits, and answers what `snapshot` answered; a run that
// takes too long ends the process with status 3. Other arguments answer 2.
int RunDemo(int argc, char** argv, const char* signature, const std::function<ZWindow*()>& makeWindow,
            const std::function<int(ZWindow*, const std::string&)>& snapshot);
