// The Video Heron window in Qt 6 Widgets: it shows the core's queue,
// options and preview and turns the user's input into calls on them.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <memory>

#include "conversion_queue.h"
#include "launch_arguments.h"
#include "preview.h"
#include "settings.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTableView;
class QTimer;
class QWidget;

namespace quellory::heron {

class QueueModel;

class HeronWindow : public QMainWindow {
    Q_OBJECT
public:
    // `runner` and `settingsFile` outlive the window; an empty settings file
    // name keeps nothing.
    HeronWindow(JobRunner& runner, std::filesystem::path settingsFile, const LaunchArguments& launch,
                QWidget* parent = nullptr);
    ~HeronWindow() override;

    ConversionQueue& Queue() { return *queue_; }
    // The picture the preview shows now (null while there is none).
    QImage PreviewImage() const;

    // Adds files as the command line, the file dialog and drops do; what
    // was refused is said in the window, never in a box.
    void AddFiles(const std::vector<std::filesystem::path>& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    void ShowSettings(const Settings& settings);
    ConversionOptions OptionsShown() const;
    void OptionsChanged();
    void FolderChanged();
    void ChooseFolder();
    void AddFilesDialog();
    void RemoveSelected();
    void StartQueue();
    void StopQueue();
    void OpenFolder();
    void Tick();
    void SelectionChanged();
    void TrackChosen();
    void ShowCommand();
    void RequestPreview();
    void ShowPreview();
    void FitPreview();
    void UpdateButtons();
    void Say(const QString& message);
    void SaveSettings();
    const QueueRow* SelectedRow() const;

    JobRunner& runner_;
    std::filesystem::path settingsFile_;
    Settings settings_;
    std::unique_ptr<ConversionQueue> queue_;
    QTemporaryDir previewFolder_;
    std::unique_ptr<PreviewMaker> preview_;
    QueueModel* model_ = nullptr;
    bool closeWhenStopped_ = false;
    bool showingSettings_ = false;
    int mediaShownFor_ = 0;  // the row whose tracks the choice lists

    QTableView* view_ = nullptr;
    QProgressBar* overallBar_ = nullptr;
    QLabel* overallText_ = nullptr;
    QLabel* message_ = nullptr;
    QComboBox* kind_ = nullptr;
    QWidget* aviOptions_ = nullptr;
    QComboBox* screen_ = nullptr;
    QSpinBox* customWidth_ = nullptr;
    QSpinBox* customHeight_ = nullptr;
    QRadioButton* fit_ = nullptr;
    QRadioButton* stretch_ = nullptr;
    QWidget* ac3Options_ = nullptr;
    QComboBox* bitRate_ = nullptr;
    QComboBox* channels_ = nullptr;
    QComboBox* track_ = nullptr;
    QRadioButton* beside_ = nullptr;
    QRadioButton* inFolder_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* chooseFolder_ = nullptr;
    QCheckBox* replace_ = nullptr;
    QSpinBox* jobs_ = nullptr;
    QLineEdit* command_ = nullptr;
    QLabel* previewPicture_ = nullptr;
    QImage previewImage_;  // the still as the host wrote it
    QSlider* previewTime_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* previewDelay_ = nullptr;
};

}  // namespace quellory::heron
