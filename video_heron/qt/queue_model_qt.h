// The queue as a Qt table model: one row per ConversionQueue row, columns
// name, duration, input, output, progress and state. The model only shows
// the core's rows; Refresh() repaints the ones the core says changed.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "conversion_queue.h"

namespace quellory::heron {

class QueueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Duration, Input, Output, Progress, State, ColumnCount };
    // The fraction done, for the progress column's delegate.
    static constexpr int FractionRole = Qt::UserRole + 1;

    explicit QueueModel(ConversionQueue& queue, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Adds through the queue, announcing the new rows (they come at the end).
    ConversionQueue::AddResult Add(const std::vector<std::filesystem::path>& files);
    // Removes the rows that are not converting; returns how many went.
    int Remove(const QModelIndexList& rows);
    // Repaints the rows the queue changed since the last call.
    void Refresh();

    int IdAt(int row) const;
    int RowOf(int id) const;

private:
    ConversionQueue& queue_;
};

// Draws the progress column as a progress bar of the system's style.
class ProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quellory::heron
