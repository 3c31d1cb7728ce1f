// Brings one item in line with its view: geometry, transform, opacity, clipping and the painted layers,
// from the values the view presents now (mid-animation values included).
#pragma once

#include "platform/render/ViewItem.h"

namespace vk {

class ActivityIndicator;
class ImageLibrary;
class ImageView;
class Label;
class Slider;
class TextField;
class TextView;

class ViewPresenter final
{
public:
    explicit ViewPresenter(const ImageLibrary &images);

    void setDevicePixelRatio(double dpr) { m_dpr = dpr; }
    // The text input being edited natively: its own text is drawn by the editor, not painted.
    void setEditingView(const View *view) { m_editing = view; }
    [[nodiscard]] const View *editingView() const { return m_editing; }
    // The frame of the spinners' turn (0…11).
    void setSpinnerPhase(int phase) { m_spinnerPhase = phase; }

    void apply(View &view, ViewItem &item) const;
    // Only the spinner's picture, for its next frame.
    void applySpinner(const ActivityIndicator &spinner, ViewItem &item) const;

private:
    void applyBackground(const View &view, ViewItem &item) const;
    void applyShadow(const View &view, ViewItem &item) const;
    void applyContent(View &view, ViewItem &item) const;
    void applyLabel(const Label &label, ViewItem &item) const;
    void applyImage(const ImageView &imageView, ViewItem &item) const;
    void applyTextField(const TextField &field, ViewItem &item) const;
    void applyTextView(const TextView &textView, ViewItem &item) const;
    void applySlider(const Slider &slider, ViewItem &item) const;

    const ImageLibrary &m_images;
    double m_dpr = 1;
    const View *m_editing = nullptr;
    int m_spinnerPhase = 0;
};

} // namespace vk
