// Likes and dislikes: recorded and stored on the phone, sent to the match service (again later when a
// request fails), and the card animated away; a mutual like opens the match screen.
#pragma once

#include "platform/ui/Geometry.h"

#include <QList>
#include <QString>

namespace vk {

class Button;
class ViewController;

class Verdicts final
{
public:
    // A verdict kept until the match service has answered it.
    struct Unsent
    {
        QString fromID;
        QString toID;
        QString action; // "like" or "dislike"
        bool operator==(const Unsent &) const = default;
    };

    explicit Verdicts(ViewController &vc);
    ~Verdicts();

    // The buttons of the cards, and the drag gesture.
    void likeMatch(const Ref<Button> &button);
    void dislikeMatch(const Ref<Button> &button);
    // Archives both lists and flushes once.
    void saveLikesDislikesArray();
    [[nodiscard]] const Ref<Button> &currLikeButton() const { return m_currLikeButton; }

    // Verdicts whose request failed, oldest first; stored, and sent again in order at start-up and
    // when the network comes back.
    [[nodiscard]] const QList<Unsent> &unsent() const { return m_unsent; }
    void sendUnsentVerdicts();

private:
    void send(const Unsent &verdict, bool live);
    void delivered(const Unsent &verdict);
    void likeSuccess(const QString &answer);
    void retriedLikeSuccess(const Unsent &verdict, const QString &answer);
    void loadUnsent();
    void storeUnsent();

    ViewController &m_vc;
    Ref<Button> m_currLikeButton;
    QList<Unsent> m_unsent;
    QList<Unsent> m_inFlight;
};

} // namespace vk
