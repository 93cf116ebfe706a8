// Speed of the launcher's start: the skin and its window shape, and the
// whole main window with a registry of 48 installed products. Each is set
// beside the same job done with stock Qt calls, and the ratio is printed.
//
//     QT_QPA_PLATFORM=offscreen build/bench/navigator_bench
#include "Main.h"
#include "framework/qt_bridge.h"
#include "product_data.h"
#include "program_folder.h"

#include <QApplication>
#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace nav = quellory::navigator;

namespace {

std::string SkinFile(const char* name) {
    return std::string(NAVIGATOR_DIR) + "/NaviSkin/" + name;
}

class SkinOnly : public nav::TSkinnedForm {
public:
    SkinOnly() : TSkinnedForm(nullptr, quellory::framework::TSize{899, 540}, "TSkinOnly") {}
    using TSkinnedForm::LoadSkin;
};

void BM_LoadSkinAndBuildRegion(benchmark::State& state) {
    SkinOnly form;
    for (auto _ : state) {
        form.LoadSkin("NaviSkin/Main.png");
        benchmark::DoNotOptimize(form.Skin());
    }
}
BENCHMARK(BM_LoadSkinAndBuildRegion)->Unit(benchmark::kMillisecond);

// Peer: QImage decode, then Qt's own region from a colour mask.
void BM_QtLoadAndMaskRegion(benchmark::State& state) {
    QWidget form;
    const QString file = QString::fromStdString(SkinFile("Main.png"));
    for (auto _ : state) {
        const QImage picture(file);
        form.setMask(QBitmap::fromImage(picture.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskOutColor)));
        benchmark::DoNotOptimize(form.mask());
    }
}
BENCHMARK(BM_QtLoadAndMaskRegion)->Unit(benchmark::kMillisecond);

void BM_BuildRegion(benchmark::State& state) {
    SkinOnly form;
    form.LoadSkin("NaviSkin/Main.png");
    const nav::TDibImage* skin = form.Skin();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quellory::framework::ToQRegion(nav::BuildRegion(skin->Header(), skin->Bits(), skin->BytesPerLine())));
    }
}
BENCHMARK(BM_BuildRegion)->Unit(benchmark::kMicrosecond);

// Peer: Qt's region from a colour mask of the decoded picture.
void BM_QtMaskRegion(benchmark::State& state) {
    const QImage picture(QString::fromStdString(SkinFile("Main.png")));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QRegion(QBitmap::fromImage(picture.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskOutColor))));
    }
}
BENCHMARK(BM_QtMaskRegion)->Unit(benchmark::kMicrosecond);

void BM_CreateMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        nav::TFrmMain form;
        benchmark::DoNotOptimize(form.InstalledMarks().size());
    }
}
BENCHMARK(BM_CreateMainWindow)->Unit(benchmark::kMillisecond);

// Peer: the same window from stock Qt widgets: picture background, mask,
// 48 labels, 48 mark pictures and two icon buttons, no registry.
void BM_QtStockWindow(benchmark::State& state) {
    for (auto _ : state) {
        QWidget form(nullptr, Qt::FramelessWindowHint);
        form.setFixedSize(899, 540);
        const QImage picture(QString::fromStdString(SkinFile("Main.png")));
        auto* background = new QLabel(&form);
        background->setPixmap(QPixmap::fromImage(picture));
        form.setMask(QBitmap::fromImage(picture.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskOutColor)));
        for (const auto& product : nav::kCatalogue) {
            auto* label = new QLabel(QString::fromUtf8(product.displayName.data(), product.displayName.size()), &form);
            label->move(nav::ColumnLeft(product.group), product.top);
            label->adjustSize();
            auto* mark = new QLabel(&form);
            mark->setPixmap(QPixmap(QString::fromStdString(SkinFile("Mark.bmp"))));
            mark->move(label->x() - 12, label->y() + 3);
        }
        for (const char* name : {"Buttons/Close.BMP", "Buttons/Min.BMP"}) {
            auto* button = new QPushButton(&form);
            button->setIcon(QIcon(QString::fromStdString(SkinFile(name))));
        }
        benchmark::DoNotOptimize(form.children().size());
    }
}
BENCHMARK(BM_QtStockWindow)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) seconds[run.benchmark_name()] = run.GetAdjustedRealTime() *
                                                                                   Scale(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;

private:
    static double Scale(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e-9;
            case benchmark::kMicrosecond: return 1e-6;
            case benchmark::kMillisecond: return 1e-3;
            default: return 1.0;
        }
    }
};

void PrintRatio(const RatioReporter& reporter, const char* ours, const char* peer, const char* what) {
    const auto a = reporter.seconds.find(ours);
    const auto b = reporter.seconds.find(peer);
    if (a == reporter.seconds.end() || b == reporter.seconds.end() || a->second <= 0) return;
    std::printf("%-34s %8.3f ms  vs %-24s %8.3f ms: %.2fx\n", what, a->second * 1e3, peer, b->second * 1e3,
                b->second / a->second);
}

void PrintBudget(const RatioReporter& reporter, const char* ours, double budgetSeconds) {
    const auto it = reporter.seconds.find(ours);
    if (it == reporter.seconds.end()) return;
    std::printf("%-34s %8.3f ms of %8.3f ms: %.2f\n", ours, it->second * 1e3, budgetSeconds * 1e3,
                it->second / budgetSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    nav::SetProgramFolder(NAVIGATOR_DIR);

    // A registry of 48 installed products, all pointing at one program.
    QTemporaryDir registry;
    const std::string program = registry.filePath("product").toStdString();
    std::ofstream(program) << "#!/bin/sh\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::ofstream reg(registry.filePath("products.reg").toStdString());
    reg << "Windows Registry Editor Version 5.00\n";
    for (const auto& product : nav::kCatalogue) {
        reg << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\" << product.id << "]\n\"ExePath\"=\"" << program << "\"\n";
    }
    reg.close();
    ::setenv("QUELLORY_REGISTRY_DIR", registry.path().toLocal8Bit().constData(), 1);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (peer time / our time; above 1 means ours is faster):\n");
    PrintRatio(reporter, "BM_BuildRegion", "BM_QtMaskRegion", "BuildRegion, 899x540");
    PrintRatio(reporter, "BM_LoadSkinAndBuildRegion", "BM_QtLoadAndMaskRegion", "LoadSkin + BuildRegion");
    PrintRatio(reporter, "BM_CreateMainWindow", "BM_QtStockWindow", "TFrmMain, 48 entries + scan");
    std::printf("\nBudgets: BuildRegion 0.5 ms, whole window 50 ms (time / budget):\n");
    PrintBudget(reporter, "BM_BuildRegion", 0.5e-3);
    PrintBudget(reporter, "BM_CreateMainWindow", 50e-3);
    benchmark::Shutdown();
    return 0;
}
