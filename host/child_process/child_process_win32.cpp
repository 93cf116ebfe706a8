#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "child_process.h"
#include "system_error_text.h"
#include "utf16.h"
#include "wide_text_win32.h"
#include "windows_command_line.h"

namespace quellory {
namespace {

[[noreturn]] void Fail(const std::string& what, DWORD error = GetLastError()) {
    throw ChildProcessError(what + ": " + SystemErrorText(error));
}

// Closed when it goes out of scope, unless taken.
struct Handle {
    HANDLE value = nullptr;
    Handle() = default;
    explicit Handle(HANDLE h) : value(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void Close() {
        if (value) CloseHandle(value);
        value = nullptr;
    }
    HANDLE Take() { return std::exchange(value, nullptr); }
};

// A pipe whose reading end stays here and whose writing end only the child
// given it in its handle list inherits.
struct Pipe {
    Handle read, write;
    // The child gets the writing end, or with `toChild` the reading end.
    explicit Pipe(bool toChild = false) {
        if (!CreatePipe(&read.value, &write.value, nullptr, 0)) Fail("cannot make a pipe");
        HANDLE childs = toChild ? read.value : write.value;
        if (!SetHandleInformation(childs, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) Fail("cannot make a pipe");
    }
};

// Every child's job: closed only by the system when this process ends,
// however it ends, which ends every child still in it.
HANDLE ChildrenJob() {
    static HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (!made) return made;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(made);
            return HANDLE(nullptr);
        }
        return made;
    }();
    return job;
}

bool HaveConsole() {
    DWORD process = 0;
    return GetConsoleProcessList(&process, 1) > 0;
}

// Reads what the pipe holds into `into`; false once its writer has closed it.
bool ReadAvailable(HANDLE pipe, std::string& into) {
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) return true;
        std::string buffer(available, '\0');
        DWORD got = 0;
        if (!ReadFile(pipe, buffer.data(), available, &got, nullptr)) return false;
        into.append(buffer, 0, got);
    }
}

}  // namespace

struct ChildProcess::Handles {
    Handle process;
    DWORD id = 0;
    Handle interrupt;  // the writing end of the child's standard input
    Handle output;    // the reading end of its standard output, when captured
    Handle errors;    // and of its standard error
    Handle progress;  // and of its progress channel
};

bool ChildProcess::ChildrenShareInterruptions() { return HaveConsole(); }

unsigned long ChildProcess::Id() const { return handles_->id; }

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const std::string& progressOption, StandardOutput output)
    : handles_(std::make_unique<Handles>()) {
    const std::string name = Utf16ToUtf8(reinterpret_cast<const char16_t*>(program.wstring().c_str()));
    const std::string what = "cannot start '" + name + "'";
    HANDLE job = ChildrenJob();
    if (!job) Fail(what);

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle null(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                            OPEN_EXISTING, 0, nullptr));
    if (!null.value) Fail(what);
    Pipe errors, input(true);
    std::unique_ptr<Pipe> progress = progressOption.empty() ? nullptr : std::make_unique<Pipe>();
    std::unique_ptr<Pipe> captured = output == StandardOutput::Captured ? std::make_unique<Pipe>() : nullptr;
    HANDLE standardOutput = captured ? captured->write.value : null.value;

    std::vector<std::string> argv;
    if (progress)
        argv.push_back(progressOption + "=" + std::to_string(reinterpret_cast<std::uintptr_t>(progress->write.value)));
    argv.insert(argv.end(), args.begin(), args.end());
    std::wstring commandLine = Utf8ToWide(WindowsCommandLine(name, argv));

    // Only these handles reach the child, whatever else is inheritable here.
    std::vector<HANDLE> inheritedHandles{input.read.value, standardOutput, errors.write.value};
    if (progress) inheritedHandles.push_back(progress->write.value);
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> listMemory(size);
    auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) Fail(what);
    struct ListEnd {
        LPPROC_THREAD_ATTRIBUTE_LIST list;
        ~ListEnd() { DeleteProcThreadAttributeList(list); }
    } listEnd{list};
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inheritedHandles.data(),
                                   inheritedHandles.size() * sizeof(HANDLE), nullptr, nullptr))
        Fail(what);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    // Its standard input is the pipe Interrupt() closes (parent_interrupt.h).
    startup.StartupInfo.hStdInput = input.read.value;
    startup.StartupInfo.hStdOutput = standardOutput;
    startup.StartupInfo.hStdError = errors.write.value;
    startup.lpAttributeList = list;

    // It shares this process's console, so the console's Ctrl-C, Ctrl-Break
    // and close reach it by themselves, once. Without a console here it gets
    // a hidden one of its own, and no window flashes up.
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT |
                  (HaveConsole() ? 0 : CREATE_NO_WINDOW);
    PROCESS_INFORMATION started{};
    std::wstring application = program.wstring();
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &startup.StartupInfo, &started))
        Fail(what);
    handles_->process.value = started.hProcess;
    handles_->id = started.dwProcessId;
    Handle thread(started.hThread);
    // In the job before it runs a single instruction, so nothing it starts
    // can escape it either.
    if (!AssignProcessToJobObject(job, started.hProcess)) {
        DWORD error = GetLastError();
        TerminateProcess(started.hProcess, 1);
        WaitForSingleObject(started.hProcess, INFINITE);
        running_ = false;
        Fail(what, error);
    }
    ResumeThread(thread.value);
    handles_->errors.value = errors.read.Take();
    if (progress) handles_->progress.value = progress->read.Take();
    if (captured) handles_->output.value = captured->read.Take();
    handles_->interrupt.value = input.write.Take();
}

ChildProcess::~ChildProcess() {
    if (!running_) return;
    TerminateProcess(handles_->process.value, 1);
    WaitForSingleObject(handles_->process.value, INFINITE);
}

void ChildProcess::Interrupt() {
    // CTRL_C_EVENT would reach every process on the console: the child
    // learns of it by its standard input's end, as parent_interrupt.h says.
    if (running_) handles_->interrupt.Close();
}

void ChildProcess::Terminate() {
    if (running_) TerminateProcess(handles_->process.value, 128 + 15);
}

void ChildProcess::Take() {
    if (handles_->errors.value && !ReadAvailable(handles_->errors.value, errors_)) handles_->errors.Close();
    if (handles_->output.value && !ReadAvailable(handles_->output.value, output_)) handles_->output.Close();
    if (handles_->progress.value) {
        std::string got;
        bool open = ReadAvailable(handles_->progress.value, got);
        progress_.Take(got);
        if (!open) handles_->progress.Close();
    }
}

void ChildProcess::Poll(const std::vector<ChildProcess*>& children, int milliseconds) {
    // Anonymous pipes cannot be waited on: the processes are, in short
    // slices, and the pipes looked at between them.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        bool happened = false;
        std::vector<HANDLE> processes;
        for (ChildProcess* child : children) {
            if (!child->running_) continue;
            const std::size_t before = child->errors_.size() + child->output_.size();
            const double fraction = child->Fraction();
            child->Take();
            happened |= child->errors_.size() + child->output_.size() != before || child->Fraction() != fraction;
            if (WaitForSingleObject(child->handles_->process.value, 0) == WAIT_OBJECT_0) {
                // Ended: what it wrote last is in the pipes still.
                child->Take();
                DWORD code = 1;
                GetExitCodeProcess(child->handles_->process.value, &code);
                child->running_ = false;
                child->exitCode_ = int(code);
                happened = true;
                continue;
            }
            if (processes.size() < MAXIMUM_WAIT_OBJECTS) processes.push_back(child->handles_->process.value);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (happened || processes.empty() || left.count() <= 0) {
            if (processes.empty() && !happened && left.count() > 0) Sleep(DWORD(left.count()));
            return;
        }
        WaitForMultipleObjects(DWORD(processes.size()), processes.data(), FALSE,
                               DWORD(std::min<long long>(left.count(), 10)));
    }
}

}  // namespace quellory
