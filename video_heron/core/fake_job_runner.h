// A JobRunner for tests: its jobs run nothing and do what the test tells
// them, and it remembers every job it was asked for.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "job_runner.h"

namespace quellory::heron {

// Jobs that do what the test tells them, and remember how they were run.
struct FakeJob : Job {
    std::vector<std::string> args;
    bool running = true;
    bool interrupted = false;
    int exitCode = -1;
    std::string output, errors;
    double fraction = -1;
    bool progress = false;
    bool Running() const override { return running; }
    int ExitCode() const override { return exitCode; }
    const std::string& Output() const override { return output; }
    const std::string& Errors() const override { return errors; }
    double Fraction() const override { return fraction; }
    void Interrupt() override { interrupted = true; }
    void End(int code) { running = false, exitCode = code; }
};

// What the queue holds: a handle on a job that the runner keeps, so that
// the test can look at a job after the queue has let it go.
struct JobHandle : Job {
    FakeJob& job;
    explicit JobHandle(FakeJob& job) : job(job) {}
    bool Running() const override { return job.Running(); }
    int ExitCode() const override { return job.ExitCode(); }
    const std::string& Output() const override { return job.Output(); }
    const std::string& Errors() const override { return job.Errors(); }
    double Fraction() const override { return job.Fraction(); }
    void Interrupt() override { job.Interrupt(); }
};

struct FakeRunner : JobRunner {
    std::vector<std::unique_ptr<FakeJob>> jobs;
    std::vector<FakeJob*> started;
    bool failToStart = false;
    std::unique_ptr<Job> Start(const std::vector<std::string>& args, bool progress) override {
        if (failToStart) throw std::runtime_error("cannot start convhost");
        jobs.push_back(std::make_unique<FakeJob>());
        jobs.back()->args = args;
        jobs.back()->progress = progress;
        started.push_back(jobs.back().get());
        return std::make_unique<JobHandle>(*jobs.back());
    }
    void Poll() override {}
    std::filesystem::path Program() const override { return "convhost"; }
    // The conversions started, by the input they were given.
    FakeJob* ConversionOf(const std::filesystem::path& input) {
        for (FakeJob* job : started)
            if (job->args.front() != "--probe" && job->args[job->args.size() - 2] == input.string()) return job;
        return nullptr;
    }
};

}  // namespace quellory::heron
