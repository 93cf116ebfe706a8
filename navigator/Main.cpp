#include "Main.h"

#include "design_pictures.h"
#include "framework/types.h"
#include "platform/file_exists.h"
#include "platform/shell_open.h"
#include "product_data.h"
#include "program_folder.h"
#include "ufrmDownLoad.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace quellory::navigator {

using framework::TFont;
using framework::TKey;
using framework::TShiftState;

bool GetSubKeyNames(const platform::RegistryReader& root, std::string_view keyPath,
                    std::vector<std::string>* list) {
    try {
        auto names = root.SubKeyNames(keyPath);
        if (!names || list == nullptr) return false;
        *list = std::move(*names);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ReadRegString(const platform::RegistryReader& root, std::string_view keyPath,
                          std::string_view valueName) {
    try {
        return root.StringValue(keyPath, valueName).value_or(std::string());
    } catch (const std::exception&) {
        return {};
    }
}

void HighlightEntry(TObject* sender) {
    if (auto* label = dynamic_cast<TRzLabel*>(sender)) {
        label->SetColor(kHoverColor);
        label->SetTransparent(false);
    }
}

namespace {

template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
    control->SetBounds(left, top, width, height);
    return control;
}

TRzLabel* MakeHeaderArea(TFrmMain* owner, int left, int top, int width, int height, const char* name) {
    auto* area = Place(new TRzLabel(owner), left, top, width, height);
    area->SetTransparent(true);
    area->SetCursor(framework::TCursor::crHandPoint);
    area->SetFontColor(framework::clWhite);  // the colour of its focus frame over the tile
    area->SetAccessibleName(name);
    return area;
}

TRzURLLabel* MakeLink(TFrmMain* owner, int left, int top, int width, int height, const std::string& text,
                      const TFont& font, framework::TColor unvisited, framework::TColor visited,
                      std::string_view url) {
    auto* link = Place(new TRzURLLabel(owner), left, top, width, height);
    link->SetFont(font);
    link->SetCaption(text);
    link->SetTransparent(true);
    link->SetUnvisitedColor(unvisited);
    link->SetVisitedColor(visited);
    link->SetURL(std::string(url));
    link->SetAccessibleName(text);
    return link;
}

TRzBmpButton* MakeWindowButton(TFrmMain* owner, int left, char symbol, const char* name) {
    auto* button = Place(new TRzBmpButton(owner), left, 6, 27, 16);
    button->SetUp(DesignButtonPicture(27, 16, symbol));
    button->SetAccessibleName(name);
    return button;
}

}  // namespace

TFrmMain::TFrmMain() : TSkinnedForm(nullptr, framework::TSize{899, 540}, "TFrmMain") {
    SetCaption("Quellory Navigator");
    CreateDesign();
    DoCreate();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::CreateDesign() {
    using Handler = void (TFrmMain::*)(TObject*);
    const auto bind = [this](Handler handler) {
        return [this, handler](TObject* sender) { (this->*handler)(sender); };
    };

    lblDVDhomepage = MakeHeaderArea(this, 22, 113, 167, 57, "DVD products");
    lblDVDhomepage->OnClick = bind(&TFrmMain::lblDVDhomepageClick);
    lblVideohomepage = MakeHeaderArea(this, 197, 114, 157, 56, "Video products");
    lblVideohomepage->OnClick = bind(&TFrmMain::lblVideohomepageClick);
    lblSuiteHomepage = MakeHeaderArea(this, 364, 114, 164, 54, "Suite products");
    lblSuiteHomepage->OnClick = bind(&TFrmMain::lblSuiteHomepageClick);
    lblAudiohomepage = MakeHeaderArea(this, 534, 113, 163, 57, "Audio products");
    lblAudiohomepage->OnClick = bind(&TFrmMain::lblAudiohomepageClick);
    lblMachomepage = MakeHeaderArea(this, 705, 114, 161, 54, "Mac products");
    lblMachomepage->OnClick = bind(&TFrmMain::lblMachomepageClick);

    RzURLLabel4 = MakeLink(this, 426, 80, 122, 16, std::string(), TFont{13, true, false}, framework::clBtnHighlight,
                           framework::clBtnHighlight, PartnerSiteUrl);
    RzURLLabel4->SetAccessibleName("Partner site");

    Label1 = Place(new TLabel(this), 623, 88, 144, 13);
    Label1->SetCaption("More information, please visit ");
    Label1->SetFontColor(framework::clWhite);
    Label1->SetFont(TFont{11});

    RzURLLabel1 = MakeLink(this, 768, 87, 100, 13, "Quellory Homepage", TFont{11, false, true}, framework::clAqua,
                           framework::clRed, HomePageUrl);
    RzURLLabel2 = MakeLink(this, 639, 490, 59, 14, "Homepage", TFont{12}, framework::clBtnText, framework::clBlack,
                           HomePageUrl);
    Image1 = Place(new TImage(this), 701, 489, 10, 24);
    Image1->SetPicture(SeparatorPicture());
    RzURLLabel3 = MakeLink(this, 717, 490, 82, 14, std::string(kMacLinkName), TFont{12}, framework::clBlack,
                           framework::clBlack, MacSiteUrl);
    Image2 = Place(new TImage(this), 804, 489, 9, 25);
    Image2->SetPicture(SeparatorPicture());
    lblSupport = MakeLink(this, 819, 490, 44, 14, "Support", TFont{12}, framework::clBlack, framework::clBlack,
                          SupportPageUrl);

    btnMin = MakeWindowButton(this, 811, '_', "Minimise");
    btnMin->OnClick = [this](TObject* sender) { btnMinClick(sender); };
    btnClose = MakeWindowButton(this, 843, 'x', "Close");
    btnClose->OnClick = [this](TObject* sender) { btnCloseClick(sender); };

    for (const CatalogueEntry& product : kCatalogue) {
        auto* entry = Place(new TRzLabel(this), ColumnLeft(product.group), product.top, 0, 13);
        entry->SetTag(product.id);
        entry->SetFont(TFont{11});
        entry->SetFontColor(framework::clWhite);
        entry->SetTransparent(true);
        entry->SetCursor(framework::TCursor::crHandPoint);
        entry->SetAutoSize(product.id != 125);
        entry->SetCaption(std::string(product.displayName));
        entry->SetAccessibleName(entry->Caption());
        if (product.id == 125) entry->SetSize(126, 13);
        entry->OnClick = bind(&TFrmMain::ClickProudctExecute);
        entry->OnMouseLeave = bind(&TFrmMain::KeepBackColorExecute);
        switch (product.group) {
            case ProductGroup::Dvd: entry->OnMouseEnter = bind(&TFrmMain::ChangeDVDRiperColorExecute); break;
            case ProductGroup::Video: entry->OnMouseEnter = bind(&TFrmMain::ChangeVideoConverterColorExecute); break;
            case ProductGroup::Suite: entry->OnMouseEnter = bind(&TFrmMain::ChangeSuiteColorExecute); break;
            case ProductGroup::Audio: entry->OnMouseEnter = bind(&TFrmMain::ChangeAudioColorExecute); break;
            case ProductGroup::Mac: entry->OnMouseEnter = bind(&TFrmMain::ChangeMacColorExecute); break;
        }
        Entries.push_back(entry);
    }
    SetTabOrder();
}

bool TFrmMain::KeyDown(TKey key, TShiftState shift) {
    // Ctrl+Q, as in most desktop programs, whatever the desktop's own keys.
    if (key == framework::VK_Q_KEY && shift.Ctrl && !shift.Alt && !shift.Shift) {
        btnCloseClick(this);
        return true;
    }
    return TSkinnedForm::KeyDown(key, shift);
}

void TFrmMain::SetTabOrder() {
    // The catalogue first, each group's header followed by its entries, then
    // the link bar, the links of the title band and the window buttons. The
    // DVD header was created first, so the chain starts right after the
    // window itself.
    std::vector<framework::TControl*> chain;
    const std::pair<ProductGroup, TRzLabel*> headers[] = {
        {ProductGroup::Dvd, lblDVDhomepage},     {ProductGroup::Video, lblVideohomepage},
        {ProductGroup::Suite, lblSuiteHomepage}, {ProductGroup::Audio, lblAudiohomepage},
        {ProductGroup::Mac, lblMachomepage},
    };
    for (const auto& [group, header] : headers) {
        chain.push_back(header);
        for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
            if (kCatalogue[i].group == group) chain.push_back(Entries[i]);
        }
    }
    chain.insert(chain.end(), {RzURLLabel2, RzURLLabel3, lblSupport, RzURLLabel4, RzURLLabel1, btnMin, btnClose});
    TSkinnedForm::SetTabOrder(chain);
}

void TFrmMain::FormCreate() {
    LoadSkin("NaviSkin/Main.png");
    ScanInstalledProducts();
    SkinButton(btnClose, "Close.BMP", "Close_on.BMP", "Close_down.BMP", "Close_dis.bmp");
    SkinButton(btnMin, "Min.BMP", "Min_on.BMP", "Min_down.BMP", "Min_dis.bmp");
}

TRzLabel* TFrmMain::Entry(int productId) const {
    for (TRzLabel* entry : Entries) {
        if (entry->Tag() == productId) return entry;
    }
    return nullptr;
}

std::vector<TImage*> TFrmMain::InstalledMarks() const {
    return marks_;
}

void TFrmMain::ScanInstalledProducts() {
    const std::unique_ptr<platform::RegistryReader> registry = platform::OpenLocalMachine();
    std::vector<std::string> installed;
    if (!GetSubKeyNames(*registry, kMakerKey, &installed)) return;

    // The marks added on the way are components too; only those there
    // before the scan are visited.
    const int count = ComponentCount();
    for (int i = 0; i < count; ++i) {
        auto* entry = dynamic_cast<TRzLabel*>(Components(i));
        if (entry == nullptr) continue;
        const std::string id = std::to_string(entry->Tag());
        if (std::find(installed.begin(), installed.end(), id) == installed.end()) continue;
        const std::string path = ReadRegString(*registry, std::string(kMakerKey) + "\\" + id, "ExePath");
        if (!platform::FileExists(path)) continue;
        AddInstalledMark(entry->Left(), entry->Top());
        entry->SetShowHint(false);
        entry->SetHint(path);
        entry->SetAccessibleDescription("Installed: starts the product");
    }
}

void TFrmMain::AddInstalledMark(int left, int top) {
    auto* mark = new TImage(this);
    mark->SetSize(10, 8);
    try {
        mark->LoadFromFile(ProgramFolder() + "NaviSkin/Mark.bmp");
    } catch (...) {
        delete mark;
        throw;
    }
    mark->SetPosition(left - mark->Width() - 2, top + 3);
    mark->SetTransparent(true);
    mark->SetVisible(true);
    marks_.push_back(mark);
}

void TFrmMain::ChangeDVDRiperColorExecute(TObject* sender) { HighlightEntry(sender); }
void TFrmMain::ChangeVideoConverterColorExecute(TObject* sender) { HighlightEntry(sender); }
void TFrmMain::ChangeSuiteColorExecute(TObject* sender) { HighlightEntry(sender); }
void TFrmMain::ChangeAudioColorExecute(TObject* sender) { HighlightEntry(sender); }
void TFrmMain::ChangeMacColorExecute(TObject* sender) { HighlightEntry(sender); }

void TFrmMain::KeepBackColorExecute(TObject* sender) {
    if (auto* label = dynamic_cast<TRzLabel*>(sender)) label->SetTransparent(true);
}

void TFrmMain::lblDVDhomepageClick(TObject*) { platform::OpenWebAddress(DvdCategoryUrl); }
void TFrmMain::lblVideohomepageClick(TObject*) { platform::OpenWebAddress(VideoCategoryUrl); }
void TFrmMain::lblSuiteHomepageClick(TObject*) { platform::OpenWebAddress(SuiteCategoryUrl); }
// The Audio group has no page of its own; it shares the Video group's.
void TFrmMain::lblAudiohomepageClick(TObject*) { platform::OpenWebAddress(VideoCategoryUrl); }
void TFrmMain::lblMachomepageClick(TObject*) { platform::OpenWebAddress(MacSiteUrl); }

}  // namespace quellory::navigator
