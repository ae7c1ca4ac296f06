#pragma once

#include <QObject>

class StopSignal;
class frmZLV;

// The ordinary ends the window does not see coming. SIGTERM (the session ends), SIGHUP (the
// terminal closes) and SIGINT (Ctrl+C in it) end the program as "Beenden" does; a signal the
// program was started with ignored (nohup, a background job) stays ignored. When the display
// goes away, the toolkit says so in a warning and ends the process on its own (exit(1)): the
// window's shut-down runs on that warning, before exit() takes anything down, and at exit
// only the files are seen to. So the saved pages go at every end but SIGKILL and a crash.
class ProgramEnd : public QObject
{
    Q_OBJECT

public:
    explicit ProgramEnd(frmZLV &window);
    ~ProgramEnd() override;
    ProgramEnd(const ProgramEnd &) = delete;
    ProgramEnd &operator=(const ProgramEnd &) = delete;

private:
    void signalled();

    frmZLV &window;
    StopSignal *stop = nullptr;
};
