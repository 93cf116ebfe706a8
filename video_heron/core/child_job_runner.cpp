#include "child_job_runner.h"

#include <vector>

#include "child_process.h"

namespace quellory::heron {

class ChildJobRunner::ChildJob : public Job {
public:
    ChildJob(ChildJobRunner& runner, const std::vector<std::string>& args, bool progress)
        : runner_(runner),
          child_(runner.convhost_, args, progress ? "--progress-fd" : "", ChildProcess::StandardOutput::Captured) {
        runner_.jobs_.insert(this);
    }
    ~ChildJob() override { runner_.jobs_.erase(this); }

    bool Running() const override { return child_.Running(); }
    int ExitCode() const override { return child_.ExitCode(); }
    const std::string& Output() const override { return child_.Output(); }
    const std::string& Errors() const override { return child_.Errors(); }
    double Fraction() const override { return child_.Fraction(); }
    void Interrupt() override { child_.Interrupt(); }

    ChildProcess& Child() { return child_; }

private:
    ChildJobRunner& runner_;
    ChildProcess child_;
};

ChildJobRunner::ChildJobRunner(std::filesystem::path convhost) : convhost_(std::move(convhost)) {}
ChildJobRunner::~ChildJobRunner() = default;

std::unique_ptr<Job> ChildJobRunner::Start(const std::vector<std::string>& args, bool progress) {
    return std::make_unique<ChildJob>(*this, args, progress);
}

void ChildJobRunner::Poll() {
    std::vector<ChildProcess*> children;
    for (ChildJob* job : jobs_) children.push_back(&job->Child());
    if (!children.empty()) ChildProcess::Poll(children, 0);
}

}  // namespace quellory::heron
