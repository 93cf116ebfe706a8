#include "queue_model_qt.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "probe_reader.h"
#include "utf16.h"

namespace quellory::heron {
namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
QString FileName(const std::filesystem::path& path) { return Text(PathToUtf8(path.filename())); }

}  // namespace

QueueModel::QueueModel(ConversionQueue& queue, QObject* parent) : QAbstractTableModel(parent), queue_(queue) {}

int QueueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(queue_.Rows().size());
}
int QueueModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

int QueueModel::IdAt(int row) const {
    return row >= 0 && row < rowCount() ? queue_.Rows()[std::size_t(row)].id : 0;
}

int QueueModel::RowOf(int id) const {
    const auto& rows = queue_.Rows();
    // Ids grow with the rows, so the rows are sorted by id.
    auto it = std::lower_bound(rows.begin(), rows.end(), id, [](const QueueRow& row, int id) { return row.id < id; });
    return it != rows.end() && it->id == id ? int(it - rows.begin()) : -1;
}

QVariant QueueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const QueueRow& row = queue_.Rows()[std::size_t(index.row())];
    if (role == FractionRole) return row.fraction;
    if (role == Qt::ToolTipRole) {
        if (index.column() == Input || index.column() == Name) return Text(PathToUtf8(row.input));
        if (index.column() == Output) return Text(PathToUtf8(row.output));
        if (index.column() == State) return Text(StateText(row));
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    switch (index.column()) {
        case Name: return FileName(row.input);
        case Duration: return row.media ? Text(DurationText(row.media->duration)) : QString();
        case Input: return row.media ? Text(MediaSummary(*row.media)) : tr("Reading…");
        case Output: return FileName(row.output);
        case Progress: return QString::number(int(row.fraction * 100)) + " %";
        case State: return Text(StateText(row));
    }
    return {};
}

QVariant QueueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[] = {"Name", "Duration", "Input", "Output", "Progress", "State"};
    return section >= 0 && section < ColumnCount ? tr(names[section]) : QVariant();
}

ConversionQueue::AddResult QueueModel::Add(const std::vector<std::filesystem::path>& files) {
    int before = rowCount();
    // The queue decides which files join; the rows are announced after.
    ConversionQueue::AddResult result = queue_.Add(files);
    if (!result.added.empty()) {
        beginInsertRows({}, before, before + int(result.added.size()) - 1);
        endInsertRows();
    }
    return result;
}

int QueueModel::Remove(const QModelIndexList& rows) {
    std::vector<int> ids;
    for (const QModelIndex& index : rows) ids.push_back(IdAt(index.row()));
    int removed = 0;
    for (int id : ids) {
        int row = RowOf(id);
        const QueueRow* queued = queue_.Row(id);
        if (row < 0 || !queued || queued->state == RowState::Converting) continue;
        beginRemoveRows({}, row, row);
        queue_.Remove(id);
        endRemoveRows();
        ++removed;
    }
    return removed;
}

void QueueModel::Refresh() {
    for (int id : queue_.TakeChangedRows()) {
        int row = RowOf(id);
        if (row >= 0) emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

void ProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionProgressBar bar;
    bar.rect = option.rect.adjusted(2, 2, -2, -2);
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = int(index.data(QueueModel::FractionRole).toDouble() * 100);
    bar.text = QString::number(bar.progress) + " %";
    bar.textVisible = true;
    bar.state = option.state | QStyle::State_Horizontal;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, option.palette.highlight());
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}

}  // namespace quellory::heron
