// The download prompt shown for a product that is not installed, the click
// on a catalogue entry that leads to it or starts the product, and the
// skinning of bitmap buttons that both windows share.
#pragma once

#include "DibImage.h"
#include "framework/label.h"
#include "framework/rz_bmp_button.h"

#include <string>

namespace quellory::navigator {

using framework::TLabel;
using framework::TObject;
using framework::TRzBmpButton;

// Loads the button's up, hot, down and (when named) disabled pictures from
// program folder + "NaviSkin/Buttons/". Throws EPictureError at the first
// picture that cannot be loaded; the ones before it stay.
void SkinButton(TRzBmpButton* button, const char* upName, const char* hotName, const char* downName,
                const char* disabledName = nullptr);

class TfrmALoadDown : public TSkinnedForm {
public:
    TfrmALoadDown(framework::TForm* owner, int productId);
    ~TfrmALoadDown() override;

    // The window design.
    TLabel* Label1;
    TLabel* Label2;
    TRzBmpButton* BtnDownLoad;
    TRzBmpButton* BtnMore;
    TRzBmpButton* btnMin;
    TRzBmpButton* btnClose;

    int ProductId() const { return FProductId; }
    const std::string& DownloadUrl() const { return FDownloadUrl; }
    const std::string& ProductUrl() const { return FProductUrl; }

    void BtnDownLoadClick(TObject* sender);
    void BtnMoreClick(TObject* sender);

    // Escape closes the prompt, as its close button does.
    bool KeyDown(framework::TKey key, framework::TShiftState shift) override;

protected:
    void FormCreate() override;

private:
    void CreateDesign();

    int FProductId;
    std::string FDownloadUrl;
    std::string FProductUrl;
};

}  // namespace quellory::navigator
