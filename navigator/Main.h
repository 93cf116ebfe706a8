// The main window: the catalogue of 48 products in five groups over the
// skin, the group header areas, the web links and the window buttons; and
// the scan of the registry that marks the installed products.
#pragma once

#include "DibImage.h"
#include "framework/label.h"
#include "framework/picture_control.h"
#include "framework/rz_bmp_button.h"
#include "framework/rz_label.h"
#include "framework/rz_url_label.h"
#include "platform/process.h"
#include "platform/registry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quellory::navigator {

using framework::TImage;
using framework::TObject;
using framework::TLabel;
using framework::TRzBmpButton;
using framework::TRzLabel;
using framework::TRzURLLabel;

// The registry key below HKEY_LOCAL_MACHINE where products register.
inline constexpr std::string_view kMakerKey = "SoftWare\\Quellory";

// Fills `list` with the direct subkeys of the key and returns true; false
// when the key does not exist or no list is given. Never throws.
bool GetSubKeyNames(const platform::RegistryReader& root, std::string_view keyPath,
                    std::vector<std::string>* list);

// The string value of the key; "" when the key or value is missing, the value
// is of another type, or anything goes wrong. Never throws.
std::string ReadRegString(const platform::RegistryReader& root, std::string_view keyPath,
                          std::string_view valueName);

class TFrmMain : public TSkinnedForm {
public:
    TFrmMain();
    ~TFrmMain() override;

    // The window design.
    std::vector<TRzLabel*> Entries;  // catalogue order
    TRzLabel* lblDVDhomepage;
    TRzLabel* lblVideohomepage;
    TRzLabel* lblSuiteHomepage;
    TRzLabel* lblAudiohomepage;
    TRzLabel* lblMachomepage;
    TRzURLLabel* RzURLLabel4;
    TLabel* Label1;
    TRzURLLabel* RzURLLabel1;  // the home link after Label1
    TRzURLLabel* RzURLLabel2;
    TImage* Image1;
    TRzURLLabel* RzURLLabel3;
    TImage* Image2;
    TRzURLLabel* lblSupport;
    TRzBmpButton* btnMin;
    TRzBmpButton* btnClose;

    TRzLabel* Entry(int productId) const;
    // The installed marks added by the scan, in the order they were added.
    std::vector<TImage*> InstalledMarks() const;

    void ScanInstalledProducts();
    void AddInstalledMark(int left, int top);

    // Mouse enter on an entry, one handler per group: the amber background.
    void ChangeDVDRiperColorExecute(TObject* sender);
    void ChangeVideoConverterColorExecute(TObject* sender);
    void ChangeSuiteColorExecute(TObject* sender);
    void ChangeAudioColorExecute(TObject* sender);
    void ChangeMacColorExecute(TObject* sender);
    // Mouse leave on an entry: transparent again.
    void KeepBackColorExecute(TObject* sender);
    // Click on an entry: starts the product or offers its download.
    void ClickProudctExecute(TObject* sender);

    void lblDVDhomepageClick(TObject* sender);
    void lblVideohomepageClick(TObject* sender);
    void lblSuiteHomepageClick(TObject* sender);
    void lblAudiohomepageClick(TObject* sender);
    void lblMachomepageClick(TObject* sender);

    // Ctrl+Q closes the launcher; Alt+F4 closes either window.
    bool KeyDown(framework::TKey key, framework::TShiftState shift) override;

protected:
    void FormCreate() override;

private:
    void CreateDesign();
    void SetTabOrder();
    std::vector<TImage*> marks_;
    // The watch on the product started last.
    std::unique_ptr<platform::ProcessWatch> productWatch_;
};

// The amber of a highlighted entry, as the designs store colours.
inline constexpr framework::TColor kHoverColor = 50943;

// Gives a TRzLabel sender the opaque amber background; other senders are
// left alone.
void HighlightEntry(TObject* sender);

}  // namespace quellory::navigator
