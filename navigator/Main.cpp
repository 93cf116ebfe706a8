#include "Main.h"

#include "design_pictures.h"
#include "framework/colors.h"
#include "framework/fonts.h"
#include "platform/file_exists.h"
#include "platform/shell_open.h"
#include "product_data.h"
#include "program_folder.h"
#include "ufrmDownLoad.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <exception>
#include <utility>

namespace quellory::navigator {

using framework::TahomaFont;
using framework::ToQColor;

bool GetSubKeyNames(const platform::RegistryStore& root, std::string_view keyPath,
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

std::string ReadRegString(const platform::RegistryStore& root, std::string_view keyPath,
                          std::string_view valueName) {
    try {
        const platform::RegistryValue* value = root.Value(keyPath, valueName);
        if (value == nullptr || value->type != platform::RegistryValue::Type::String) return {};
        return value->text;
    } catch (const std::exception&) {
        return {};
    }
}

void HighlightEntry(QObject* sender) {
    if (auto* label = dynamic_cast<TRzLabel*>(sender)) {
        label->SetColor(ToQColor(kHoverColor));
        label->SetTransparent(false);
    }
}

namespace {

template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    return control;
}

TRzLabel* MakeHeaderArea(QWidget* owner, int left, int top, int width, int height, const char* name) {
    auto* area = Place(new TRzLabel(owner), left, top, width, height);
    area->SetTransparent(true);
    area->setCursor(Qt::PointingHandCursor);
    area->SetFontColor(Qt::white);  // the colour of its focus frame over the tile
    area->setAccessibleName(QString::fromUtf8(name));
    return area;
}

TRzURLLabel* MakeLink(QWidget* owner, int left, int top, int width, int height, const QString& text,
                      const QFont& font, const QColor& unvisited, const QColor& visited,
                      std::string_view url) {
    auto* link = Place(new TRzURLLabel(owner), left, top, width, height);
    link->setFont(font);
    link->SetCaption(text);
    link->SetTransparent(true);
    link->SetUnvisitedColor(unvisited);
    link->SetVisitedColor(visited);
    link->SetURL(std::string(url));
    link->setAccessibleName(text);
    return link;
}

TRzBmpButton* MakeWindowButton(QWidget* owner, int left, char symbol, const char* name) {
    auto* button = Place(new TRzBmpButton(owner), left, 6, 27, 16);
    button->SetUp(DesignButtonPicture(QSize(27, 16), symbol));
    button->setAccessibleName(QString::fromUtf8(name));
    return button;
}

}  // namespace

TFrmMain::TFrmMain() : TSkinnedForm(nullptr, QSize(899, 540)) {
    setWindowTitle(QStringLiteral("Quellory Navigator"));
    CreateDesign();
    DoCreate();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::CreateDesign() {
    using Handler = void (TFrmMain::*)(QObject*);
    const auto bind = [this](Handler handler) {
        return [this, handler](QObject* sender) { (this->*handler)(sender); };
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

    const QColor highlight = framework::ButtonHighlightColor();
    RzURLLabel4 = MakeLink(this, 426, 80, 122, 16, QString(), TahomaFont(13, true), highlight,
                           highlight, PartnerSiteUrl);
    RzURLLabel4->setAccessibleName(QStringLiteral("Partner site"));

    Label1 = Place(new TLabel(this), 623, 88, 144, 13);
    Label1->setText(QStringLiteral("More information, please visit "));
    Label1->SetFontColor(Qt::white);
    Label1->setFont(TahomaFont(11));

    QFont underlined = TahomaFont(11);
    underlined.setUnderline(true);
    RzURLLabel1 = MakeLink(this, 768, 87, 100, 13, QStringLiteral("Quellory Homepage"), underlined,
                           ToQColor(framework::clAqua), ToQColor(framework::clRed), HomePageUrl);
    RzURLLabel2 = MakeLink(this, 639, 490, 59, 14, QStringLiteral("Homepage"), TahomaFont(12),
                           framework::ButtonTextColor(), Qt::black, HomePageUrl);
    Image1 = Place(new TImage(this), 701, 489, 10, 24);
    Image1->SetPicture(SeparatorPicture());
    RzURLLabel3 = MakeLink(this, 717, 490, 82, 14, QString::fromUtf8(kMacLinkName.data(), kMacLinkName.size()),
                           TahomaFont(12), Qt::black, Qt::black, MacSiteUrl);
    Image2 = Place(new TImage(this), 804, 489, 9, 25);
    Image2->SetPicture(SeparatorPicture());
    lblSupport = MakeLink(this, 819, 490, 44, 14, QStringLiteral("Support"), TahomaFont(12), Qt::black,
                          Qt::black, SupportPageUrl);

    btnMin = MakeWindowButton(this, 811, '_', "Minimise");
    btnMin->OnClick = [this](QObject* sender) { btnMinClick(sender); };
    btnClose = MakeWindowButton(this, 843, 'x', "Close");
    btnClose->OnClick = [this](QObject* sender) { btnCloseClick(sender); };

    for (const CatalogueEntry& product : kCatalogue) {
        auto* entry = Place(new TRzLabel(this), ColumnLeft(product.group), product.top, 0, 13);
        entry->SetTag(product.id);
        entry->setFont(TahomaFont(11));
        entry->SetFontColor(Qt::white);
        entry->SetTransparent(true);
        entry->setCursor(Qt::PointingHandCursor);
        entry->SetAutoSize(product.id != 125);
        entry->SetCaption(QString::fromUtf8(product.displayName.data(), product.displayName.size()));
        entry->setAccessibleName(entry->text());
        if (product.id == 125) entry->resize(126, 13);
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

void TFrmMain::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Q, as in most desktop programs, whatever the desktop's own keys.
    if (event->key() == Qt::Key_Q && event->modifiers() == Qt::ControlModifier) {
        event->accept();
        btnCloseClick(this);
        return;
    }
    TSkinnedForm::keyPressEvent(event);
}

void TFrmMain::SetTabOrder() {
    // The catalogue first, each group's header followed by its entries, then
    // the link bar, the links of the title band and the window buttons. The
    // DVD header was created first, so the chain starts right after the
    // window itself.
    std::vector<QWidget*> chain;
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
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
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
    const platform::RegistryStore registry = platform::RegistryStore::LoadLocalMachine();
    std::vector<std::string> installed;
    if (!GetSubKeyNames(registry, kMakerKey, &installed)) return;

    // The marks added on the way are components too; only those there
    // before the scan are visited.
    const QObjectList components = children();
    for (QObject* component : components) {
        auto* entry = dynamic_cast<TRzLabel*>(component);
        if (entry == nullptr) continue;
        const std::string id = std::to_string(entry->Tag());
        if (std::find(installed.begin(), installed.end(), id) == installed.end()) continue;
        const std::string path = ReadRegString(registry, std::string(kMakerKey) + "\\" + id, "ExePath");
        if (!platform::FileExists(path)) continue;
        AddInstalledMark(entry->x(), entry->y());
        entry->SetShowHint(false);
        entry->SetHint(QString::fromStdString(path));
        entry->setAccessibleDescription(QStringLiteral("Installed: starts the product"));
    }
}

void TFrmMain::AddInstalledMark(int left, int top) {
    auto* mark = new TImage(this);
    mark->resize(10, 8);
    try {
        mark->LoadFromFile(ProgramFolder() + "NaviSkin/Mark.bmp");
    } catch (...) {
        delete mark;
        throw;
    }
    mark->move(left - mark->width() - 2, top + 3);
    mark->SetTransparent(true);
    mark->show();
    marks_.push_back(mark);
}

void TFrmMain::ChangeDVDRiperColorExecute(QObject* sender) { HighlightEntry(sender); }
void TFrmMain::ChangeVideoConverterColorExecute(QObject* sender) { HighlightEntry(sender); }
void TFrmMain::ChangeSuiteColorExecute(QObject* sender) { HighlightEntry(sender); }
void TFrmMain::ChangeAudioColorExecute(QObject* sender) { HighlightEntry(sender); }
void TFrmMain::ChangeMacColorExecute(QObject* sender) { HighlightEntry(sender); }

void TFrmMain::KeepBackColorExecute(QObject* sender) {
    if (auto* label = dynamic_cast<TRzLabel*>(sender)) label->SetTransparent(true);
}

void TFrmMain::lblDVDhomepageClick(QObject*) { platform::OpenWebAddress(DvdCategoryUrl); }
void TFrmMain::lblVideohomepageClick(QObject*) { platform::OpenWebAddress(VideoCategoryUrl); }
void TFrmMain::lblSuiteHomepageClick(QObject*) { platform::OpenWebAddress(SuiteCategoryUrl); }
// The Audio group has no page of its own; it shares the Video group's.
void TFrmMain::lblAudiohomepageClick(QObject*) { platform::OpenWebAddress(VideoCategoryUrl); }
void TFrmMain::lblMachomepageClick(QObject*) { platform::OpenWebAddress(MacSiteUrl); }

}  // namespace quellory::navigator
