// TImage: a picture control. It keeps its own size, draws its picture at its
// top-left corner, and in transparent mode leaves out every pixel of the
// colour of the picture's lower-left pixel.
#pragma once

#include "control.h"
#include "picture_file.h"

#include <string>

namespace quellory::framework {

class TImage : public TControl {
public:
    explicit TImage(TForm* owner);

    void SetPicture(const TPicture& picture);
    // Loads a BMP picture (its double-size version on high-density screens);
    // throws EPictureError and keeps the old picture.
    void LoadFromFile(const std::string& path);
    // A picture loaded from a file is loaded again at the new scale; where
    // that fails the picture stays.
    void ScaleChanged(int pictureScale) override;
    const TPicture& Picture() const { return picture_; }

    void SetTransparent(bool transparent);
    bool Transparent() const { return transparent_; }

    // The picture as it is drawn: keyed when transparent.
    const TPicture& Shown() const { return shown_; }

private:
    void Prepare();
    void Changed();

    TPicture picture_;
    TPicture shown_;
    bool transparent_ = false;
};

}  // namespace quellory::framework
