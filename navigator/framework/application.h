// The application object and the application as one unit: minimising it
// takes every window of the program down, restoring brings them back, and
// disabling it makes every window ignore input while it still paints.
#pragma once

#include <memory>
#include <string>

namespace quellory::framework {

class TForm;
struct ApplicationPeer;

class TApplication {
public:
    // Initialises the toolkit for the program named `title`.
    TApplication(int& argc, char** argv, const std::string& title);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Runs the message loop until the last window closes.
    void Run();

private:
    std::unique_ptr<ApplicationPeer> peer_;
};


// True when a window can be opened with the environment and arguments given.
bool DisplayAvailable(int argc, char** argv);

// Minimises every visible top-level window of the program.
void MinimizeApplication();

// Shows every minimised top-level window of the program in its normal state.
void RestoreApplication();

// Enables or disables every top-level window. Input that reaches a disabled
// window is dropped, not kept for later.
void SetApplicationEnabled(bool enabled);

// Brings the program forward: restored when minimised, `mainForm` raised
// and an open modal window above it.
void BringApplicationToFront(TForm& mainForm);

}  // namespace quellory::framework
