// TRzURLLabel: a label that opens its web address when clicked and shows
// whether it has been visited by its colour.
#pragma once

#include "rz_label.h"

#include <string>

namespace quellory::framework {

class TRzURLLabel : public TRzLabel {
public:
    explicit TRzURLLabel(QWidget* owner);

    std::string URL() const { return url_; }
    void SetURL(std::string url) { url_ = std::move(url); }

    void SetUnvisitedColor(const QColor& color);
    void SetVisitedColor(const QColor& color);
    bool Visited() const { return visited_; }

protected:
    // Opens the address, then takes the visited colour.
    void Click() override;

private:
    void UpdateColor();

    std::string url_;
    QColor unvisited_ = Qt::blue;
    QColor visited_color_ = Qt::magenta;
    bool visited_ = false;
};

}  // namespace quellory::framework
