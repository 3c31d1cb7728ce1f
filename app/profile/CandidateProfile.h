// A candidate's full profile: opened in place on a card or, for a chat partner, in its own view; the
// picture strip; reporting a candidate.
#pragma once

#include "app/model/Records.h"
#include "platform/ui/Geometry.h"

#include <QImage>

namespace vk {

class Button;
class ImageView;
class Label;
class ScrollView;
class TextView;
class View;
class ViewController;
struct Card;

class CandidateProfile final
{
public:
    explicit CandidateProfile(ViewController &vc)
        : m_vc(vc)
    {
    }

    [[nodiscard]] const Ref<View> &matchProfileView() const { return m_matchProfileView; }
    [[nodiscard]] const SearchMatch &currProfMatch() const { return m_currProfMatch; }
    [[nodiscard]] const Ref<ScrollView> &profGalleryScroll() const { return m_profGalleryScroll; }
    // The page of the picture strip in view, from 0.
    [[nodiscard]] int currentStripPage() const;

    // Opens or closes a full profile, depending on the view mode; `sender` names the card.
    void showProfile(const Ref<Button> &sender);
    // Removes the picture strip of an open full profile.
    void removeGalleryStrip();

    // Requests the chat partner's profile and shows it in the candidate profile view.
    void showMatchFromChat();
    void setUpProfileView(const SearchMatch &member);
    void closeMatchProfileView(const Ref<View> &button = {});

    // The report link: asks for confirmation.
    void startReportUser();
    // Reports the candidate on the front card.
    void reportUser();

private:
    // Completions of its own requests, loads and timers.
    // Removes the blurred copies behind a card's full profile.
    void clearBGPics();
    void showProfileSuccess(const QString &body);

    void openCardProfile(Card &card, const Ref<Button> &sender);
    void closeCardProfile(const Ref<Button> &sender);
    void expandMatchProfile(const Ref<Button> &sender);
    void populateProfGallery(
        const Ref<View> &container, const Ref<ImageView> &picture, const QString &pictures);
    // Shows a downloaded picture on its page; a null picture shows the missing-picture image.
    void placeStripPicture(const Ref<ImageView> &holder, const QImage &image, quint64 strip);
    // The page dots over the foot of the strip, one per picture, the current page's white.
    void addPageDots(View &container, int pages, double stripBottom);
    void showCurrentPage();
    [[nodiscard]] Ref<TextView> makeInfoText(const QRectF &frame, const QString &text) const;

    ViewController &m_vc;
    SearchMatch m_currProfMatch;
    Ref<View> m_matchProfileView;
    Ref<ImageView> m_matchProfilePic;
    Ref<Label> m_profNameLabel;
    Ref<Label> m_profDetLabel;
    Ref<Button> m_matchProfButton;
    Ref<TextView> m_infoText1;
    Ref<TextView> m_infoText2;
    Ref<View> m_bgPic1;
    Ref<View> m_bgPic2;
    Ref<ScrollView> m_profGalleryScroll;
    Ref<View> m_profGalleryPages;
    Ref<Button> m_closeProfileButton;
    quint64 m_strip = 0; // which strip a picture download belongs to
};

} // namespace vk
