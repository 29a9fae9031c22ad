// The application object: initialises the windowing system, creates the main form and runs the
// event loop until the main form closes. The windowing system is the backend the program is linked
// with; this header knows none of them.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "vcl/Forms.h"

// What a backend of the windowing layer gives the application: a window host for the main form, and
// the loop that turns the platform's events into the form's entry points.
class TWindowSystem : public TWindowHost {
public:
    // The form the host shows; its window is made, hidden, at the form's design geometry.
    virtual void Attach(TForm& form) = 0;
    // Shows the attached form and dispatches events until it closes. Where the platform runs the
    // event loop itself, this shows the form and returns, and the events keep coming after it.
    // Returns the process exit code.
    virtual int Run() = 0;
    // Whether the form shows in the terminal the program was started from rather than in a window of
    // its own: there nothing is shown of a document that cannot be read, as a command's error is not.
    virtual bool InTerminal() const { return false; }
};

// Raised where no backend can show the main form; the message says why.
class ENoScreen : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the main form is shown: where the program finds it can (a window where there is a display), or
// in the terminal the program runs in.
enum class TScreenChoice { Automatic, Terminal };

// Defined by the backends linked into the program, which choose among themselves. Raises ENoScreen
// when none of them can show the form.
std::unique_ptr<TWindowSystem> MakeWindowSystem(TScreenChoice choice);

class TApplication {
public:
    std::string Title = "Folianta";
    TScreenChoice Screen = TScreenChoice::Automatic;

    // Raises ENoScreen when the form can be shown nowhere.
    void Initialize() {
        if (!windowSystem_) windowSystem_ = MakeWindowSystem(Screen);
    }
    bool InTerminal() const { return windowSystem_ && windowSystem_->InTerminal(); }
    // Constructs the form on the application's window host, runs its creation handler (an exception
    // there goes to the error box and creation goes on), then makes it the main form.
    template <typename TMainForm>
    void CreateForm(TMainForm*& form) {
        CreateForm(form, [](TMainForm&) {});
    }
    // The same, with a step between construction and creation: what the program's arguments set in the
    // form before its creation handler reads it.
    template <typename TMainForm, typename TSetup>
    void CreateForm(TMainForm*& form, TSetup&& setup) {
        Initialize();
        form = new TMainForm(*windowSystem_);
        mainForm_.reset(form);
        setup(*form);
        windowSystem_->Attach(*form);
        form->Create();
    }
    // Shows the main form and dispatches events until it closes; returns the process exit code.
    int Run() { return mainForm_ ? windowSystem_->Run() : 0; }

private:
    // Declared first so that it outlives the form, which holds a reference to it.
    std::unique_ptr<TWindowSystem> windowSystem_;
    std::unique_ptr<TForm> mainForm_;
};

inline TApplication Application;
