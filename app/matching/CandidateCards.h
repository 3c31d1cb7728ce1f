// The matching view: the two candidate cards, the order candidates reach them, the drag gesture.
#pragma once

#include "app/model/Records.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QPointF>
#include <memory>

namespace vk {

class Button;
class CardProfile;
class ImageView;
class Label;
class LocationUpload;
class MatchService;
class Navigator;
class PictureCache;
class RunLoop;
class TextView;
class Touch;
class View;
struct MemberLists;
struct Settings;

// One of the two reused cards and its parts (named after the card: `profilePic1`, `likeButton2` …).
struct Card
{
    int number = 1;
    Ref<View> view;
    Ref<ImageView> mark; // the verdict mark behind the picture
    Ref<ImageView> picture;
    Ref<Label> name;
    Ref<Label> details;
    Ref<Button> profButton;
    Ref<ImageView> badge;
    Ref<Button> dislikeButton;
    Ref<Button> likeButton;
    quint64 filling = 0; // which fill a picture download belongs to
};

// Where a card and its parts sit at rest, in the card's coordinates (the card itself in the matching view's).
struct CardLayout
{
    QRectF card;
    QRectF mark;
    QRectF picture;
    QRectF name;
    QRectF details;
    QRectF profButton;
    QRectF dislikeButton;
    QRectF likeButton;
};

class CandidateCards final
{
public:
    // `mainMenu` is the main screen's menu, which stays over the matching view.
    CandidateCards(ScreenKit screen, const Settings &settings, MemberLists &member, Navigator &navigator,
        MatchService &service, RunLoop &loop, PictureCache &pictures, const LocationUpload &location,
        const Ref<ImageView> &mainMenu);
    ~CandidateCards();

    // The member liked or disliked the candidate of the card this button belongs to (with the button, or
    // by dragging the picture aside).
    Signal<const Ref<Button> &> liked;
    Signal<const Ref<Button> &> disliked;
    // A decided card was refilled and put at the back.
    Signal<> advanced;
    // The result is used up: the cards need a new search.
    Signal<> ranOut;
    // The result is on the cards: the searching screen may go.
    Signal<> resultShown;
    // The matching view's report, settings and chat buttons were pressed.
    Signal<> reportPressed;
    Signal<> settingsPressed;
    Signal<> chatPressed;

    // The matching view; none until the first search result.
    [[nodiscard]] const Ref<View> &heartView() const { return m_heartView; }
    [[nodiscard]] const Ref<Label> &rmTitleLabel() const { return m_rmTitleLabel; }
    [[nodiscard]] const Ref<Button> &matchChatButton() const { return m_matchChatButton; }
    // Card 1 shows entry matchCounter of the result, card 2 entry matchCounter − 1.
    [[nodiscard]] int matchCounter() const { return m_matchCounter; }
    void setMatchCounter(int counter) { m_matchCounter = counter; }
    // The card in front: 1 or 2.
    [[nodiscard]] int activeView() const { return m_activeView; }
    [[nodiscard]] const Card &card(int number) const { return number == 2 ? m_card2 : m_card1; }
    [[nodiscard]] Card &card(int number) { return number == 2 ? m_card2 : m_card1; }
    // The candidate the card rule gives card `number` now; none when the result has no such entry.
    [[nodiscard]] std::optional<VSUser> candidateOnCard(int number) const;
    [[nodiscard]] CardLayout layout() const;
    // "%i år, %.0f Km unna", or the age alone when the distance is 0 or less.
    [[nodiscard]] static QString detailsText(int age, float km);
    // The distance a card or profile shows: never beyond a limited search radius.
    [[nodiscard]] float shownDistance(double lat, double lon) const;

    // Builds or refreshes the matching view and fills both cards from the search result.
    void showSearchResults();
    // Refill the decided card with its next candidate and put it at the back.
    void resetPic1View();
    void resetPic2View();
    // matchCounter += 2 (a verdict on card 1).
    void setMCounter();
    void setCardsHidden(bool hidden);
    // The verdict's mark springs over card `number`, the card fades, and it is refilled behind the other.
    void playVerdict(int number, bool like);
    // Closes the full profile open on card `number` before a verdict on it.
    void closeProfile(int number);
    [[nodiscard]] CardProfile &profile() const { return *m_profile; }

private:
    void buildHeartView();
    Card buildCard(int number);
    void fillCard(Card &card, const VSUser &candidate, bool refill, std::function<void()> onPicture = {});
    void resetCard(Card &card);
    void resetPicView(Card &card, int entry, bool available);
    void touchesBegan(Card &card, const Touch &touch);
    void touchesMoved(Card &card, const Touch &touch);
    void touchesEnded(Card &card, const Touch &touch);
    void profilePicPressAnimation(const Ref<View> &picture);
    void profilePicReleaseAnimation(const Ref<View> &picture);
    [[nodiscard]] Card &cardOf(int number) { return number == 2 ? m_card2 : m_card1; }

    ScreenKit m_screen;
    const Settings &m_settings;
    MemberLists &m_member;
    const Navigator &m_navigator;
    MatchService &m_service;
    RunLoop &m_loop;
    const LocationUpload &m_location;
    const Ref<ImageView> &m_mainMenu;
    std::unique_ptr<CardProfile> m_profile;
    Ref<View> m_heartView;
    Ref<ImageView> m_heartBack2;
    Ref<Label> m_rmTitleLabel;
    Ref<Button> m_reportButton1;
    Ref<Button> m_matchChatButton;
    Card m_card1;
    Card m_card2;
    int m_matchCounter = 0;
    int m_activeView = 2;
    bool m_shouldGetMoreMatches = false;
    QPointF m_startLocation;
    bool m_hasDragged = false;
    bool m_hasAnimatedPPic = false;
};

} // namespace vk
