// The JobRunner of a real window: each job is a `convhost` child process
// of the suite's child-process library, which never outlives the window.
#pragma once

#include <filesystem>
#include <set>

#include "job_runner.h"

namespace quellory {
class ChildProcess;
}

namespace quellory::heron {

class ChildJobRunner : public JobRunner {
public:
    explicit ChildJobRunner(std::filesystem::path convhost);
    ~ChildJobRunner() override;

    std::unique_ptr<Job> Start(const std::vector<std::string>& args, bool progress) override;
    void Poll() override;
    std::filesystem::path Program() const override { return convhost_; }

private:
    class ChildJob;
    std::filesystem::path convhost_;
    std::set<ChildJob*> jobs_;  // the jobs alive, each removed by its destructor
};

}  // namespace quellory::heron
