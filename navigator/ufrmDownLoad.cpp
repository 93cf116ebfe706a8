#include "ufrmDownLoad.h"

#include "Main.h"
#include "design_pictures.h"
#include "framework/application.h"
#include "framework/error_box.h"
#include "framework/picture_file.h"
#include "launch_services.h"
#include "platform/file_exists.h"
#include "platform/profile_ini.h"
#include "platform/shell_open.h"
#include "product_data.h"
#include "program_folder.h"

#include <algorithm>
#include <memory>

namespace quellory::navigator {
namespace {

constexpr std::size_t kIniValueBuffer = 2048;
constexpr framework::TColor kCaptionColor = 5066061;

std::size_t CodePoints(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A value of DownLoad.ini that is not a web address counts as none, and so
// does one that filled the buffer: cut short, it names some other page.
std::string WebAddressOrHomePage(const std::string& ini, const std::string& section, const char* key) {
    std::string value = platform::GetPrivateProfileString(ini, section, key, "", kIniValueBuffer);
    const bool cut = CodePoints(value) >= kIniValueBuffer - 1;
    return !cut && platform::IsWebAddress(value) ? value : std::string(HomePageUrl);
}

TLabel* MakeText(TfrmALoadDown* owner, int left, int top, int width, int height, const char* text) {
    auto* label = new TLabel(owner);
    label->SetBounds(left, top, width, height);
    label->SetFont(framework::TFont{13});
    label->SetFontColor(framework::clWhite);
    label->SetTransparent(true);
    label->SetCaption(text);
    return label;
}

TRzBmpButton* MakeButton(TfrmALoadDown* owner, int left, int top, int width, int height) {
    auto* button = new TRzBmpButton(owner);
    button->SetBounds(left, top, width, height);
    return button;
}

}  // namespace

void SkinButton(TRzBmpButton* button, const char* upName, const char* hotName, const char* downName,
                const char* disabledName) {
    const std::string folder = ProgramFolder() + "NaviSkin/Buttons/";
    const int scale = button->Owner() != nullptr ? button->Owner()->PictureScale() : 1;
    button->SetUp(framework::LoadPictureForScale(folder + upName, "bmp", scale));
    button->SetHot(framework::LoadPictureForScale(folder + hotName, "bmp", scale));
    button->SetDown(framework::LoadPictureForScale(folder + downName, "bmp", scale));
    if (disabledName != nullptr) button->SetDisabled(framework::LoadPictureForScale(folder + disabledName, "bmp", scale));
}

TfrmALoadDown::TfrmALoadDown(framework::TForm* owner, int productId)
    : TSkinnedForm(owner, framework::TSize{327, 154}, "TfrmALoadDown"), FProductId(productId) {
    SetCaption("Quellory Navigator");
    CreateDesign();
    DoCreate();
}

TfrmALoadDown::~TfrmALoadDown() = default;

void TfrmALoadDown::CreateDesign() {
    Label1 = MakeText(this, 79, 48, 193, 17, "Product has not been installed!");
    Label1->SetWordWrap(true);
    Label2 = MakeText(this, 79, 64, 241, 23, "Please Download and install the program.");

    BtnDownLoad = MakeButton(this, 79, 115, 77, 28);
    BtnDownLoad->SetUp(DesignButtonPicture(77, 28, 0));
    BtnDownLoad->OnClick = [this](TObject* sender) { BtnDownLoadClick(sender); };
    BtnMore = MakeButton(this, 170, 115, 77, 28);
    BtnMore->SetUp(DesignButtonPicture(77, 28, 0));
    BtnMore->OnClick = [this](TObject* sender) { BtnMoreClick(sender); };
    btnMin = MakeButton(this, 242, 6, 27, 16);
    btnMin->OnClick = [this](TObject* sender) { btnMinClick(sender); };
    btnClose = MakeButton(this, 273, 6, 27, 16);
    btnClose->OnClick = [this](TObject* sender) { btnCloseClick(sender); };

    BtnDownLoad->SetAccessibleName("Download");
    BtnMore->SetAccessibleName("Learn More");
    btnMin->SetAccessibleName("Minimise");
    btnClose->SetAccessibleName("Close");
}

bool TfrmALoadDown::KeyDown(framework::TKey key, framework::TShiftState shift) {
    if (key == framework::VK_ESCAPE_KEY && shift.None()) {
        btnCloseClick(this);
        return true;
    }
    return TSkinnedForm::KeyDown(key, shift);
}

void TfrmALoadDown::FormCreate() {
    LoadSkin("NaviSkin/Download.png");

    const std::string ini = ProgramFolder() + "DownLoad.ini";
    const std::string section = std::to_string(FProductId);
    FDownloadUrl = WebAddressOrHomePage(ini, section, "Download");
    FProductUrl = WebAddressOrHomePage(ini, section, "Product");

    SkinButton(btnClose, "Close.BMP", "Close_on.BMP", "Close_down.BMP", "Close_dis.bmp");
    SkinButton(btnMin, "Min.BMP", "Min_on.BMP", "Min_down.BMP", "Min_dis.bmp");
    SkinButton(BtnDownLoad, "Commonbutton.bmp", "Commonbutton_on.bmp", "Commonbutton_down.bmp",
               "Commonbutton_dis.bmp");
    SkinButton(BtnMore, "Commonbutton.bmp", "Commonbutton_on.bmp", "Commonbutton_down.bmp",
               "Commonbutton_dis.bmp");

    const framework::TFont captionFont{framework::PointsToPixels(9)};
    BtnDownLoad->SetCaption("Download");
    BtnDownLoad->SetFont(captionFont);
    BtnDownLoad->SetFontColor(kCaptionColor);
    BtnMore->SetCaption("Learn More");
    BtnMore->SetFont(captionFont);
    BtnMore->SetFontColor(kCaptionColor);
}

void TfrmALoadDown::BtnDownLoadClick(TObject*) {
    platform::OpenWebAddress(FDownloadUrl);
}

void TfrmALoadDown::BtnMoreClick(TObject*) {
    platform::OpenWebAddress(FProductUrl);
}

void TFrmMain::ClickProudctExecute(TObject* sender) {
    auto* entry = dynamic_cast<TRzLabel*>(sender);
    if (entry == nullptr) return;

    const std::string path = entry->Hint();
    if (platform::FileExists(path)) {
        ProductLaunchServices& launcher = ProductLauncher();
        const auto process = launcher.Start(path);
        if (!process) {
            // Not started: nothing to wait for, and the launcher stays as it is.
            const std::string reason = platform::StartFailureReason();
            framework::ShowErrorBox("Cannot start " + entry->Caption() + " (" + path + "): " + reason + ".");
            return;
        }
        // The launcher keeps out of the way until the product ends: down and
        // deaf to input, but its loop runs on, so it still paints and the
        // desktop never sees it hang.
        framework::MinimizeApplication();
        framework::SetApplicationEnabled(false);
        productWatch_ = launcher.Watch(*process, [](int) {
            framework::SetApplicationEnabled(true);
            framework::RestoreApplication();
        });
        return;
    }

    HighlightEntry(entry);
    entry->OnMouseLeave = nullptr;
    const auto restore = [this, entry] {
        entry->OnMouseLeave = [this](TObject* s) { KeepBackColorExecute(s); };
        entry->SetTransparent(true);
    };
    std::unique_ptr<TfrmALoadDown> prompt;
    try {
        prompt = std::make_unique<TfrmALoadDown>(nullptr, entry->Tag());
        prompt->CenterOn(this);
        prompt->ShowModal();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

}  // namespace quellory::navigator
