// The application object: initialises the windowing system, creates the main form and runs the
// event loop until the main form closes. Backed by SDL2.
#pragma once

#include <memory>
#include <string>

#include "vcl/Forms.h"

class TSdlHost;

class TApplication {
public:
    TApplication();
    ~TApplication();

    std::string Title = "Folianta";

    void Initialize();
    // Constructs the form on the application's window host, runs its creation handler (an exception
    // there goes to the error box and creation goes on), then makes it the main form.
    template <typename TMainForm>
    void CreateForm(TMainForm*& form) {
        form = new TMainForm(Host());
        mainForm_.reset(form);
        Attach(*form);
        form->Create();
    }
    // Shows the main form and dispatches events until it closes; returns the process exit code.
    int Run();

private:
    TWindowHost& Host();
    // Gives the host the form it shows; its window is made, hidden, at the form's design geometry.
    void Attach(TForm& form);

    std::unique_ptr<TSdlHost> host_;
    std::unique_ptr<TForm> mainForm_;
};

extern TApplication Application;
