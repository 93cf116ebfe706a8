// What one contract check found wrong, in words a plugin's author can act on.
#pragma once

#include <string>
#include <vector>

namespace quellory::plugin_check {

class Failures {
public:
    void Add(std::string what) { items_.push_back(std::move(what)); }
    bool empty() const { return items_.empty(); }
    const std::vector<std::string>& items() const { return items_; }
    // All of them on one line, separated by "; ".
    std::string Joined() const;

private:
    std::vector<std::string> items_;
};

}  // namespace quellory::plugin_check
