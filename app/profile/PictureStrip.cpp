// The picture strip of a full profile.
#include "app/profile/PictureStrip.h"

#include "app/model/ScreenState.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/net/PictureCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vk {

namespace {
constexpr double kShortestItem = 10; // list items this short are no picture addresses
} // namespace

void PictureStrip::remove()
{
    ++m_strip;
    if (m_scroll)
        m_scroll->removeFromSuperview();
    if (m_pages)
        m_pages->removeFromSuperview();
    m_scroll.reset();
    m_pages.reset();
}

void PictureStrip::fadeOut(AnimationChanges &changes) const
{
    for (const Ref<View> &v : { Ref<View>(m_scroll), m_pages }) {
        if (v)
            changes.setAlpha(v, 0);
    }
}

void PictureStrip::show(const Ref<View> &container, const Ref<ImageView> &picture, const QString &pictures)
{
    remove();
    const double W = m_screen.screenWidth;
    // The strip lies over the picture as it is shown (scaled about its centre).
    const QRectF frame = picture->frame();
    const QSizeF shown(frame.width() * picture->transform().sx, frame.height() * picture->transform().sy);
    const QRectF p(frame.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
    const double height = p.height();

    // The profile picture, then the gallery pictures in list order: one picture per page, each page as wide
    // as the screen and as high as the picture, the picture fitted inside it.
    QStringList addresses;
    for (const QString &item : pictures.split(QLatin1Char(','))) {
        if (item.size() > kShortestItem)
            addresses << item;
    }
    const int pages = 1 + int(addresses.size());
    m_scroll = ScrollView::create(QRectF(0, p.y(), W, height));
    m_scroll->setName(QStringLiteral("profGalleryScroll"));
    // Clear, so that around a narrow picture the view behind shows (a card's white, the profile view's grey).
    m_scroll->setBackgroundColor(Qt::transparent);
    m_scroll->setPagingEnabled(true);
    m_scroll->setShowsHorizontalScrollIndicator(false);
    m_scroll->setContentSize(QSizeF(pages * W, height));
    container->addSubview(m_scroll);

    auto page = [&](int index, const Image &image) {
        auto view = ImageView::create(image, QRectF(index * W, 0, W, height));
        view->setName(QStringLiteral("stripPicture"));
        view->setContentMode(ContentMode::AspectFit);
        view->setAlpha(0);
        m_scroll->addSubview(view);
        return view;
    };
    const Ref<ImageView> first = page(0, picture->image());
    m_kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(first, 1); });
    picture->setAlpha(0);

    if (pages > 1)
        addPageDots(*container, pages, m_scroll->frame().bottom());

    const quint64 strip = m_strip;
    for (int i = 0; i < addresses.size(); ++i) {
        const Ref<ImageView> holder = page(i + 1, Image());
        m_pictures.download(
            QUrl::fromUserInput(addresses.at(i)), [this, holder, strip](std::optional<QByteArray> data) {
                if (!data) {
                    place(holder, QImage(), strip);
                    return;
                }
                // Decoding a large picture is work for a background thread; the views change on the main one.
                m_loop.background<QImage>([bytes = *data] { return QImage::fromData(bytes); },
                    [this, holder, strip](QImage image) { place(holder, image, strip); });
            });
    }
}

void PictureStrip::addPageDots(View &container, int pages, double stripBottom)
{
    // A dark rounded bar over the foot of the strip holds one dot per page; it reads on any picture and on
    // the white around a narrow one.
    const double W = m_screen.screenWidth;
    constexpr double kDot = 7;
    constexpr double kStep = 13; // from one dot's left edge to the next one's
    constexpr double kPadding = 6;
    const double width = (pages - 1) * kStep + kDot + 2 * kPadding;
    const double height = kDot + 2 * kPadding;
    m_pages = View::create(QRectF((W - width) / 2, stripBottom - height - 8, width, height));
    m_pages->setName(QStringLiteral("profGalleryPages"));
    m_pages->setBackgroundColor(QColor(0, 0, 0, 90));
    m_pages->setCornerRadius(height / 2);
    m_pages->setUserInteractionEnabled(false);
    for (int i = 0; i < pages; ++i) {
        auto dot = View::create(QRectF(kPadding + i * kStep, kPadding, kDot, kDot));
        dot->setName(QStringLiteral("profGalleryPage%1").arg(i + 1));
        dot->setCornerRadius(kDot / 2);
        m_pages->addSubview(dot);
    }
    container.addSubview(m_pages);
    showCurrentPage();
    m_scroll->onDidScroll = [this](ScrollView &) { showCurrentPage(); };
}

int PictureStrip::currentPage() const
{
    if (!m_scroll)
        return 0;
    const double width = std::max(1.0, m_scroll->frame().width());
    const int last = int(std::lround(m_scroll->contentSize().width() / width)) - 1;
    return std::clamp(int(std::lround(m_scroll->contentOffset().x() / width)), 0, std::max(0, last));
}

void PictureStrip::showCurrentPage()
{
    if (!m_pages)
        return;
    const int current = currentPage();
    const auto &dots = m_pages->subviews();
    for (int i = 0; i < int(dots.size()); ++i) {
        dots.at(size_t(i))->setBackgroundColor(i == current ? QColor(Qt::white) : QColor(255, 255, 255, 110));
    }
}

void PictureStrip::place(const Ref<ImageView> &holder, const QImage &image, quint64 strip)
{
    if (strip != m_strip || !m_scroll)
        return; // the strip was replaced or removed meanwhile
    // A picture that cannot be fetched or decoded shows the missing-picture image: no page stays blank.
    holder->setImage(
        image.isNull() ? m_kit.image(QStringLiteral("missingimage.png")) : Image::fromImage(image));
    m_kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(holder, 1); });
}

} // namespace vk
