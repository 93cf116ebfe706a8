// TRzURLLabel: a label that opens its web address when clicked and shows
// whether it has been visited by its colour.
#pragma once

#include "rz_label.h"

#include <string>

namespace quellory::framework {

class TRzURLLabel : public TRzLabel {
public:
    explicit TRzURLLabel(TForm* owner);

    const std::string& URL() const { return url_; }
    void SetURL(std::string url) { url_ = std::move(url); }

    void SetUnvisitedColor(TColor color);
    void SetVisitedColor(TColor color);
    bool Visited() const { return visited_; }

    // Opens the address, then takes the visited colour.
    void Click() override;

private:
    void UpdateColor();

    std::string url_;
    TColor unvisited_ = clBlue;
    TColor visitedColor_ = clFuchsia;
    bool visited_ = false;
};

}  // namespace quellory::framework
