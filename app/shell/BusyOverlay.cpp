// The busy overlay.
#include "app/shell/BusyOverlay.h"

#include "app/model/ScreenState.h"
#include "app/shell/Fonts.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"

namespace vk {

namespace {
// The tag hideBigAI uses to find the spinner again inside the cover.
constexpr int kSpinnerTag = 100;
// Both the grow and the shrink animation of the spinner run under this one key.
const QString kSpinnerKey = QStringLiteral("positionAnimation");
// The length of the animation engine's plain ("basic") animations when none is given.
constexpr double kBasicDuration = 0.4;
} // namespace

// Any other text, an empty one included, maps to the upload caption.
QString BusyOverlay::captionFor(const QString &text)
{
    if (text == QLatin1String("Sjekker kode") || text == QLatin1String("Henter skoleliste"))
        return text;
    return QStringLiteral("Laster opp");
}

void BusyOverlay::showBigAI(const QString &caption)
{
    // A second call replaces the existing cover at once instead of stacking a second one.
    clearBigAI();
    const ScreenState &s = m_screen.screen;
    Animator &animator = m_screen.kit.animator();

    // The cover takes every touch while it exists: it is interactive and on top.
    m_bigAIView = View::create(QRectF(0, 0, s.screenWidth, s.screenHeight));
    m_bigAIView->setName(QStringLiteral("bigAIView"));
    m_bigAIView->setBackgroundColor(QColor(0, 0, 0, 0));
    m_bigAIView->onTouchesBegan = [](const Touch &) {};
    m_bigAIView->onTouchesEnded = [](const Touch &) {};

    // The label is 30 high with its top at half the screen height minus 15, so it is centred
    // vertically; on a 670-high screen its top is at 320.
    auto label = Label::create(QRectF(0, s.screenHeight / 2 - 15, s.screenWidth, 30), captionFor(caption));
    label->setName(QStringLiteral("bigAILabel"));
    label->setFont(fonts::ubuntuLight(16));
    label->setTextColor(Qt::white);
    label->setAlignment(TextAlignment::Center);
    m_bigAIView->addSubview(label);

    auto spinner = ActivityIndicator::create(ActivityIndicator::Style::WhiteLarge);
    spinner->setName(QStringLiteral("bigAISpinner"));
    spinner->setTag(kSpinnerTag);
    const QSizeF spinnerSize = spinner->frame().size();
    // The spinner is centred horizontally, and its top sits on the label's bottom edge, half the
    // screen height plus 15.
    spinner->setFrame(QRectF((s.screenWidth - spinnerSize.width()) / 2, label->frame().bottom(),
        spinnerSize.width(), spinnerSize.height()));
    spinner->startAnimating();
    // The spinner starts at a tenth of its size and grows to full size after the half-second delay
    // below.
    spinner->setScale(0.1);
    m_bigAIView->addSubview(spinner);
    m_screen.root->addSubview(m_bigAIView);

    // The weak reference lets a cover cleared within the half second skip the grow; the animator
    // is captured by reference, so it has to outlive the delay.
    m_loop.after(0.5, [&animator, weak = WeakRef<ActivityIndicator>(spinner)] {
        if (auto spinner = weak.lock())
            animator.basic(spinner, AnimProperty::Scale, { 1.0, 1.0, 0, 0 }, kBasicDuration, Curve::Default,
                kSpinnerKey);
    });
    // The cover fades from fully transparent to black at alpha 230 of 255 over 0.3 seconds.
    animator.animate(
        0.3, [&](AnimationChanges &c) { c.setBackgroundColor(m_bigAIView, QColor(0, 0, 0, 230)); });
}

void BusyOverlay::hideBigAI()
{
    if (!m_bigAIView)
        return;
    Animator &animator = m_screen.kit.animator();
    // A local strong copy, so the completion still refers to this overlay even if m_bigAIView is
    // replaced meanwhile.
    const Ref<View> overlay = m_bigAIView;
    if (Ref<View> spinner = overlay->viewWithTag(kSpinnerTag))
        animator.basic(
            spinner, AnimProperty::Scale, { 0.01, 0.01, 0, 0 }, kBasicDuration, Curve::Default, kSpinnerKey);
    // The cover fades back to transparent, and its completion removes it through clearBigAI.
    animator.animate(
        0.3, [&](AnimationChanges &c) { c.setBackgroundColor(overlay, QColor(0, 0, 0, 0)); },
        [this, weak = WeakRef<View>(overlay)](bool) {
            // A newer overlay may have replaced this one meanwhile; only the faded one goes.
            if (weak.lock() && weak.lock() == m_bigAIView)
                clearBigAI();
        },
        Curve::EaseInOut, 0.2);
}

void BusyOverlay::clearBigAI()
{
    if (!m_bigAIView)
        return;
    // Animations are stopped before the view is detached, so none keeps changing it afterwards.
    m_screen.kit.animator().removeAllAnimations(*m_bigAIView);
    m_bigAIView->removeFromSuperview();
    // Once the member is reset, hideBigAI and clearBigAI do nothing until the next showBigAI.
    m_bigAIView.reset();
}

} // namespace vk
