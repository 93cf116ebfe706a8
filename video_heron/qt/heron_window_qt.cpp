#include "heron_window_qt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "event_log.h"
#include "queue_model_qt.h"
#include "utf16.h"
#include "window_state.h"

namespace quellory::heron {
namespace {

constexpr int kPreviewDelayMilliseconds = 250;
// The preview's slider runs over the file's length in these steps.
constexpr int kPreviewSteps = 100;

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
std::filesystem::path PathOf(const QString& text) { return PathFromUtf8(text.toStdString()); }

template <typename Widget>
Widget* Named(Widget* widget, const QString& name) {
    widget->setAccessibleName(name);
    widget->setObjectName(name);
    return widget;
}

}  // namespace

HeronWindow::HeronWindow(JobRunner& runner, std::filesystem::path settingsFile, const LaunchArguments& launch,
                         QWidget* parent)
    : QMainWindow(parent), runner_(runner), settingsFile_(std::move(settingsFile)) {
    setWindowTitle("Video Heron");
    setAcceptDrops(true);
    settings_ = StartingSettings(settingsFile_, launch);

    queue_ = std::make_unique<ConversionQueue>(runner);
    preview_ = std::make_unique<PreviewMaker>(runner, PathOf(previewFolder_.path()));
    timer_ = new QTimer(this);
    previewDelay_ = new QTimer(this);
    previewDelay_->setSingleShot(true);
    BuildControls();
    ShowSettings(settings_);
    OptionsChanged();
    FolderChanged();
    if (settings_.windowWidth > 0) resize(settings_.windowWidth, settings_.windowHeight);

    connect(timer_, &QTimer::timeout, this, &HeronWindow::Tick);
    timer_->start(kTickMilliseconds);
    connect(previewDelay_, &QTimer::timeout, this, &HeronWindow::RequestPreview);

    if (!launch.files.empty()) AddFiles(launch.files);
    UpdateButtons();
}

HeronWindow::~HeronWindow() = default;

void HeronWindow::BuildControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    // The files: add, remove, the queue and how far it has got.
    auto* files = new QHBoxLayout;
    add_ = Named(new QPushButton(tr("&Add files…")), tr("Add files"));
    add_->setShortcut(QKeySequence::Open);
    add_->setToolTip(tr("Add video files to the queue (Ctrl+O); you can also drop files or folders here"));
    remove_ = Named(new QPushButton(tr("&Remove")), tr("Remove"));
    remove_->setToolTip(tr("Remove the selected files from the queue (Delete)"));
    auto* queueLabel = new QLabel(tr("&Queue:"));
    files->addWidget(queueLabel);
    files->addStretch();
    files->addWidget(add_);
    files->addWidget(remove_);
    layout->addLayout(files);

    model_ = new QueueModel(*queue_, this);
    view_ = Named(new QTableView, tr("Queue"));
    view_->setModel(model_);
    view_->setItemDelegateForColumn(QueueModel::Progress, new ProgressDelegate(view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->horizontalHeader()->setSectionResizeMode(QueueModel::Input, QHeaderView::Interactive);
    view_->setColumnWidth(QueueModel::Name, 180);
    view_->setColumnWidth(QueueModel::Duration, 70);
    view_->setColumnWidth(QueueModel::Input, 260);
    view_->setColumnWidth(QueueModel::Output, 160);
    view_->setColumnWidth(QueueModel::Progress, 110);
    view_->setWordWrap(false);
    view_->setMinimumHeight(180);
    queueLabel->setBuddy(view_);
    layout->addWidget(view_, 1);
    auto* removeAction = new QAction(tr("Remove"), view_);
    removeAction->setShortcut(QKeySequence::Delete);
    removeAction->setShortcutContext(Qt::WidgetShortcut);
    view_->addAction(removeAction);
    connect(removeAction, &QAction::triggered, this, &HeronWindow::RemoveSelected);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &HeronWindow::SelectionChanged);

    auto* overall = new QHBoxLayout;
    overallBar_ = Named(new QProgressBar, tr("Overall progress"));
    overallBar_->setRange(0, 1000);
    overallBar_->setTextVisible(false);
    overallText_ = Named(new QLabel, tr("Overall progress text"));
    overall->addWidget(overallBar_, 1);
    overall->addWidget(overallText_);
    layout->addLayout(overall);
    message_ = Named(new QLabel, tr("Messages"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message_);

    // The outputs and their preview side by side.
    auto* lower = new QHBoxLayout;
    auto* outputBox = new QGroupBox(tr("Output"));
    auto* form = new QFormLayout(outputBox);
    kind_ = Named(new QComboBox, tr("Output kind"));
    for (const KindChoice& choice : KindChoices()) kind_->addItem(Text(choice.label), int(choice.kind));
    form->addRow(tr("Output &kind:"), kind_);

    aviOptions_ = new QWidget;
    auto* aviForm = new QFormLayout(aviOptions_);
    aviForm->setContentsMargins(0, 0, 0, 0);
    screen_ = Named(new QComboBox, tr("Screen size"));
    for (const ScreenChoice& choice : ScreenChoices()) screen_->addItem(Text(choice.label), int(choice.size));
    aviForm->addRow(tr("Scree&n size:"), screen_);
    auto* custom = new QHBoxLayout;
    customWidth_ = Named(new QSpinBox, tr("Custom width"));
    customHeight_ = Named(new QSpinBox, tr("Custom height"));
    for (QSpinBox* box : {customWidth_, customHeight_}) {
        box->setRange(16, 4096);
        box->setSingleStep(2);
    }
    custom->addWidget(customWidth_);
    custom->addWidget(new QLabel("×"));
    custom->addWidget(customHeight_);
    custom->addStretch();
    auto* customLabel = new QLabel(tr("Custom si&ze:"));
    customLabel->setBuddy(customWidth_);
    aviForm->addRow(customLabel, custom);
    auto* fill = new QHBoxLayout;
    fit_ = Named(new QRadioButton(tr("&Fit with black borders")), tr("Fit with black borders"));
    stretch_ = Named(new QRadioButton(tr("Stretc&h")), tr("Stretch"));
    fill->addWidget(fit_);
    fill->addWidget(stretch_);
    fill->addStretch();
    aviForm->addRow(QString(), fill);
    form->addRow(aviOptions_);

    ac3Options_ = new QWidget;
    auto* ac3Form = new QFormLayout(ac3Options_);
    ac3Form->setContentsMargins(0, 0, 0, 0);
    bitRate_ = Named(new QComboBox, tr("Bit rate"));
    for (int rate : Ac3BitRates()) bitRate_->addItem(Text(BitRateLabel(rate)), rate);
    ac3Form->addRow(tr("&Bit rate:"), bitRate_);
    channels_ = Named(new QComboBox, tr("Channels"));
    for (const ChannelsChoice& choice : ChannelsChoices()) channels_->addItem(Text(choice.label), int(choice.channels));
    ac3Form->addRow(tr("&Channels:"), channels_);
    form->addRow(ac3Options_);

    track_ = Named(new QComboBox, tr("Sound track"));
    track_->setToolTip(tr("The sound track of the selected file, for files with several"));
    form->addRow(tr("So&und track:"), track_);

    auto* where = new QVBoxLayout;
    beside_ = Named(new QRadioButton(tr("Beside each &input")), tr("Beside each input"));
    inFolder_ = Named(new QRadioButton(tr("In this fol&der:")), tr("In one folder"));
    auto* folderRow = new QHBoxLayout;
    folder_ = Named(new QLineEdit, tr("Output folder"));
    folder_->setReadOnly(true);
    chooseFolder_ = Named(new QPushButton(tr("Choos&e…")), tr("Choose output folder"));
    folderRow->addWidget(inFolder_);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(chooseFolder_);
    where->addWidget(beside_);
    where->addLayout(folderRow);
    form->addRow(tr("Save:"), where);
    replace_ = Named(new QCheckBox(tr("Re&place existing files")), tr("Replace existing files"));
    form->addRow(QString(), replace_);
    jobs_ = Named(new QSpinBox, tr("Jobs at once"));
    jobs_->setRange(1, 64);
    jobs_->setToolTip(tr("How many files are converted at the same time"));
    form->addRow(tr("&Jobs at once:"), jobs_);
    command_ = Named(new QLineEdit, tr("Command"));
    command_->setReadOnly(true);
    command_->setToolTip(tr("The convhost call that does the same, for scripts"));
    form->addRow(tr("Co&mmand:"), command_);
    lower->addWidget(outputBox, 1);

    auto* previewBox = new QGroupBox(tr("Preview"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewPicture_ = Named(new QLabel, tr("Preview picture"));
    previewPicture_->setAlignment(Qt::AlignCenter);
    previewPicture_->setMinimumSize(240, 180);
    previewPicture_->setText(tr("Select a file to see it as it will be written"));
    previewPicture_->setWordWrap(true);
    // The label follows the layout, never the picture's size.
    previewPicture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    previewPicture_->installEventFilter(this);
    previewLayout->addWidget(previewPicture_, 1);
    auto* timeRow = new QHBoxLayout;
    previewTime_ = Named(new QSlider(Qt::Horizontal), tr("Preview time"));
    previewTime_->setRange(0, kPreviewSteps);
    previewTime_->setValue(10);
    auto* timeLabel = new QLabel(tr("Pre&view at:"));
    timeLabel->setBuddy(previewTime_);
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(previewTime_, 1);
    previewLayout->addLayout(timeRow);
    lower->addWidget(previewBox, 1);
    layout->addLayout(lower);

    auto* buttons = new QHBoxLayout;
    openFolder_ = Named(new QPushButton(tr("&Open folder")), tr("Open folder"));
    start_ = Named(new QPushButton(tr("&Start")), tr("Start"));
    stop_ = Named(new QPushButton(tr("S&top")), tr("Stop"));
    start_->setDefault(true);
    buttons->addWidget(openFolder_);
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    layout->addLayout(buttons);
    setCentralWidget(central);
    auto* quit = new QAction(tr("Quit"), this);
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::ApplicationShortcut);
    addAction(quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    // Tab goes through the controls as they read, top to bottom.
    QWidget* order[] = {add_,      remove_,  view_,   kind_,   screen_, customWidth_, customHeight_,
                        fit_,      stretch_, bitRate_, channels_, track_, beside_,     inFolder_,
                        chooseFolder_, replace_, jobs_, command_, previewTime_, openFolder_, start_, stop_};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(add_, &QPushButton::clicked, this, &HeronWindow::AddFilesDialog);
    connect(remove_, &QPushButton::clicked, this, &HeronWindow::RemoveSelected);
    connect(start_, &QPushButton::clicked, this, &HeronWindow::StartQueue);
    connect(stop_, &QPushButton::clicked, this, &HeronWindow::StopQueue);
    connect(openFolder_, &QPushButton::clicked, this, &HeronWindow::OpenFolder);
    connect(chooseFolder_, &QPushButton::clicked, this, &HeronWindow::ChooseFolder);
    for (QComboBox* box : {kind_, screen_, bitRate_, channels_})
        connect(box, &QComboBox::currentIndexChanged, this, &HeronWindow::OptionsChanged);
    for (QSpinBox* box : {customWidth_, customHeight_})
        connect(box, &QSpinBox::valueChanged, this, &HeronWindow::OptionsChanged);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{fit_, stretch_, replace_})
        connect(button, &QAbstractButton::toggled, this, &HeronWindow::OptionsChanged);
    connect(beside_, &QRadioButton::toggled, this, &HeronWindow::FolderChanged);
    connect(jobs_, &QSpinBox::valueChanged, this, [this](int jobs) {
        queue_->SetJobsAtOnce(jobs);
        if (!showingSettings_) settings_.jobs = JobsKept(jobs), SaveSettings();
        ShowCommand();
    });
    connect(track_, &QComboBox::activated, this, &HeronWindow::TrackChosen);
    connect(previewTime_, &QSlider::valueChanged, this, [this] { previewDelay_->start(kPreviewDelayMilliseconds); });
}

void HeronWindow::ShowSettings(const Settings& s) {
    showingSettings_ = true;
    kind_->setCurrentIndex(kind_->findData(int(s.options.kind)));
    screen_->setCurrentIndex(screen_->findData(int(s.options.screen)));
    customWidth_->setValue(s.options.customWidth);
    customHeight_->setValue(s.options.customHeight);
    (s.options.fill == ScreenFill::Fit ? fit_ : stretch_)->setChecked(true);
    bitRate_->setCurrentIndex(std::max(0, bitRate_->findData(s.options.bitRate)));
    channels_->setCurrentIndex(channels_->findData(int(s.options.channels)));
    replace_->setChecked(s.options.replaceExisting);
    folder_->setText(Text(PathToUtf8(s.outputDir)));
    (s.besideInput ? beside_ : inFolder_)->setChecked(true);
    jobs_->setValue(JobsShown(s));
    queue_->SetJobsAtOnce(jobs_->value());
    showingSettings_ = false;
}

ConversionOptions HeronWindow::OptionsShown() const {
    ConversionOptions options;
    options.kind = OutputKind(kind_->currentData().toInt());
    options.screen = ScreenSize(screen_->currentData().toInt());
    options.customWidth = customWidth_->value();
    options.customHeight = customHeight_->value();
    options.fill = stretch_->isChecked() ? ScreenFill::Stretch : ScreenFill::Fit;
    options.bitRate = bitRate_->currentData().toInt();
    options.channels = Channels(channels_->currentData().toInt());
    options.replaceExisting = replace_->isChecked();
    return options;
}

void HeronWindow::OptionsChanged() {
    if (showingSettings_) return;
    ApplyOptions(*queue_, settings_, OptionsShown());
    SaveSettings();
    model_->Refresh();
    Say(Text(queue_->PlanProblem()));
    ShowCommand();
    SelectionChanged();
}

void HeronWindow::FolderChanged() {
    if (showingSettings_) return;
    bool beside = beside_->isChecked() || folder_->text().isEmpty();
    if (beside && !beside_->isChecked()) {
        // No folder yet: ask for one, else stay beside the inputs.
        ChooseFolder();
        return;
    }
    folder_->setEnabled(!beside);
    ApplyOutputFolder(*queue_, settings_, beside, PathOf(folder_->text()));
    SaveSettings();
    model_->Refresh();
    Say(Text(queue_->PlanProblem()));
    ShowCommand();
}

void HeronWindow::ChooseFolder() {
    QString start = folder_->text().isEmpty() ? QDir::homePath() : folder_->text();
    QString dir = QFileDialog::getExistingDirectory(this, tr("Output folder"), start);
    showingSettings_ = true;
    if (!dir.isEmpty()) {
        folder_->setText(dir);
        inFolder_->setChecked(true);
    } else if (folder_->text().isEmpty()) {
        beside_->setChecked(true);
    }
    showingSettings_ = false;
    FolderChanged();
}

void HeronWindow::AddFilesDialog() {
    QStringList names = QFileDialog::getOpenFileNames(
        this, tr("Add files"), QDir::homePath(),
            tr("Video and sound files") + " (" + Text(MediaFilePatterns(' ')) + ");;" + tr("All files") + " (*)");
    std::vector<std::filesystem::path> files;
    for (const QString& name : names) files.push_back(PathOf(name));
    AddFiles(files);
}

void HeronWindow::AddFiles(const std::vector<std::filesystem::path>& files) {
    ConversionQueue::AddResult result = model_->Add(FilesToAdd(files));
    Say(Text(AddedMessage(result)));
    if (view_->selectionModel()->selectedRows().isEmpty() && !result.added.empty())
        view_->selectRow(model_->RowOf(result.added.front()));
    ShowCommand();
    UpdateButtons();
}

void HeronWindow::RemoveSelected() {
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    int removed = model_->Remove(rows);
    if (removed < rows.size()) Say(Text(KeptWhileConvertingMessage()));
    ShowCommand();
    UpdateButtons();
}

void HeronWindow::StartQueue() {
    std::string refusal = StartWith(*queue_, OptionsShown());
    Say(Text(refusal));
    if (refusal.empty()) Tick();
}

void HeronWindow::StopQueue() {
    queue_->Stop();
    UpdateButtons();
}

void HeronWindow::OpenFolder() {
    const QueueRow* row = SelectedRow();
    if (!row) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(Text(PathToUtf8(row->output.parent_path()))));
}

void HeronWindow::Tick() {
    queue_->Tick();
    if (preview_->Tick()) ShowPreview();
    model_->Refresh();
    // The selected file's tracks and picture once the host has told of it.
    if (const QueueRow* row = SelectedRow(); row && row->media && mediaShownFor_ != row->id) SelectionChanged();
    OverallProgress overall = queue_->Overall();
    overallBar_->setValue(int(overall.fraction * 1000));
    overallText_->setText(Text(OverallText(overall)));
    UpdateButtons();
    if (closeWhenStopped_ && !queue_->Running()) close();
}

const QueueRow* HeronWindow::SelectedRow() const {
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    if (rows.size() != 1) return nullptr;
    return queue_->Row(model_->IdAt(rows.front().row()));
}

void HeronWindow::SelectionChanged() {
    const QueueRow* row = SelectedRow();
    mediaShownFor_ = row && row->media ? row->id : 0;
    track_->clear();
    for (const TrackChoice& choice : TrackChoices(row)) track_->addItem(Text(choice.label), choice.track);
    if (row && row->audioTrack) track_->setCurrentIndex(std::max(0, track_->findData(*row->audioTrack)));
    ShowCommand();
    UpdateButtons();
    previewDelay_->start(kPreviewDelayMilliseconds);
}

void HeronWindow::TrackChosen() {
    const QueueRow* row = SelectedRow();
    if (!row) return;
    int track = track_->currentData().toInt();
    queue_->SetAudioTrack(row->id, track > 0 ? std::optional<int>(track) : std::nullopt);
    ShowCommand();
}

void HeronWindow::ShowCommand() {
    command_->setText(Text(CommandShown(*queue_, SelectedRow(), PathToUtf8(runner_.Program()), false)));
    command_->setCursorPosition(0);
}

void HeronWindow::RequestPreview() {
    const QueueRow* row = SelectedRow();
    if (!row) {
        preview_->Clear();
        ShowPreview();
        return;
    }
    std::optional<double> seconds = PreviewSeconds(*row, double(previewTime_->value()) / kPreviewSteps);
    if (!seconds) {
        preview_->Clear();
        ShowPreview();
        return;
    }
    preview_->Request(row->input, *seconds, OptionsShown());
    ShowPreview();
}

void HeronWindow::ShowPreview() {
    previewImage_ = QImage();
    switch (preview_->Current()) {
        case PreviewMaker::State::Ready: {
            previewImage_ = QImage(Text(PathToUtf8(preview_->Picture())));
            FitPreview();
            previewPicture_->setToolTip(
                tr("%1 × %2, as it will be written").arg(previewImage_.width()).arg(previewImage_.height()));
            return;
        }
        case PreviewMaker::State::Making: previewPicture_->setText(tr("Making the preview…")); break;
        case PreviewMaker::State::Failed: previewPicture_->setText(Text(preview_->Error())); break;
        case PreviewMaker::State::Empty: {
            const QueueRow* row = SelectedRow();
            if (row && row->media && row->media->ok && !row->media->video) {
                // Sound only: the file's icon stands for its picture.
                int size = style()->pixelMetric(QStyle::PM_LargeIconSize) * 2;
                QIcon icon = QIcon::fromTheme("audio-x-generic", style()->standardIcon(QStyle::SP_MediaVolume));
                previewPicture_->setPixmap(icon.pixmap(size, size));
                previewPicture_->setToolTip(tr("No video in this file"));
            } else {
                previewPicture_->setText(tr("Select a file to see it as it will be written"));
            }
            break;
        }
    }
}

QImage HeronWindow::PreviewImage() const { return previewImage_; }

void HeronWindow::FitPreview() {
    if (previewImage_.isNull()) return;
    // Pixel for pixel where it fits; a picture larger than the space is
    // shown smaller, keeping its shape.
    QSize space = previewPicture_->contentsRect().size();
    QImage shown = previewImage_;
    if (shown.width() > space.width() || shown.height() > space.height())
        shown = shown.scaled(space, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    previewPicture_->setPixmap(QPixmap::fromImage(shown));
}

bool HeronWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == previewPicture_ && event->type() == QEvent::Resize) FitPreview();
    return QMainWindow::eventFilter(watched, event);
}

void HeronWindow::UpdateButtons() {
    ControlStates states = StatesFor(*queue_, OptionsShown(), SelectedRow(), !view_->selectionModel()->selectedRows().isEmpty());
    aviOptions_->setVisible(states.aviOptionsShown);
    ac3Options_->setVisible(states.ac3OptionsShown);
    for (QWidget* control : std::initializer_list<QWidget*>{kind_, screen_, bitRate_, channels_, beside_, inFolder_,
                                                            chooseFolder_, replace_})
        control->setEnabled(states.optionsEnabled);
    customWidth_->setEnabled(states.customSizeEnabled);
    customHeight_->setEnabled(states.customSizeEnabled);
    fit_->setEnabled(states.fillEnabled);
    stretch_->setEnabled(states.fillEnabled);
    track_->setEnabled(states.trackEnabled);
    start_->setEnabled(states.startEnabled);
    stop_->setEnabled(states.stopEnabled);
    remove_->setEnabled(states.removeEnabled);
    openFolder_->setEnabled(states.openFolderEnabled);
}

void HeronWindow::Say(const QString& message) { message_->setText(message); }

void HeronWindow::SaveSettings() {
    if (showingSettings_ || settingsFile_.empty()) return;
    std::string error;
    if (!heron::SaveSettings(settingsFile_, settings_, error)) LogLine("settings: " + error);
}

void HeronWindow::closeEvent(QCloseEvent* event) {
    int converting = queue_->ConvertingCount();
    if (converting == 0 || closeWhenStopped_) {
        if (converting > 0) {
            event->ignore();
            return;
        }
        settings_.windowWidth = width();
        settings_.windowHeight = height();
        SaveSettings();
        event->accept();
        return;
    }
    event->ignore();
    QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Video Heron"), Text(CloseQuestion(converting)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    // Each job stops as Ctrl-C stops it; the window closes once they have.
    closeWhenStopped_ = true;
    queue_->Stop();
}

void HeronWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void HeronWindow::dropEvent(QDropEvent* event) {
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(PathOf(url.toLocalFile()));
    AddFiles(files);
    event->acceptProposedAction();
}

}  // namespace quellory::heron
