#pragma once
// QXTrackBar: the page indicator of a scroll layer, a row of dots with one
// normal dot per page and a selected dot drawn over the dot of the current
// page. The bar is centred on its position (anchor 0.5, 0.5).
//
// Children: the normal dots with tags 0 to count - 1 at z 0, and the selected
// dot at z 1 with tag -1. Every dot is laid out at the selected image's pitch.

#include <string>

#include "framework/QXLayer.h"

class QXSprite;

class QXTrackBar : public QXLayer {
public:
    static QXTrackBar* create();
    bool init() override;

    // Stores the images (copied), the dot scale and the gap, and rebuilds the dots.
    void setSpriteFile(const std::string& normalFile, const std::string& selectedFile, float scale = 1.0f,
                       float spacing = 0.0f);
    // Ignored for n <= 0; otherwise rebuilds n dots and selects index 1 (the
    // second dot; nothing for a single dot).
    void setCount(int n);
    int getCount() const { return count_; }
    // Ignored outside 0 .. count - 1 and before the dots are built.
    void setSelectIndex(int index);
    int getSelectedIndex() const { return selectedIndex_; }
    // Builds the dots again; the selected index is kept as a number only.
    void recreateSprites();

    QXBase* clone(bool copyTouch, bool clonePlainChildren) override;

    const std::string& getNormalFile() const { return normalFile_; }
    const std::string& getSelectedFile() const { return selectedFile_; }
    float getDotScale() const { return dotScale_; }
    float getDotSpacing() const { return dotSpacing_; }

private:
    int selectedIndex_ = -1;
    int count_ = 0;
    std::string normalFile_;
    std::string selectedFile_;
    float dotScale_ = 1.0f;
    float dotSpacing_ = 0.0f;
    QXSprite* selectedSprite_ = nullptr;  // a child
};
