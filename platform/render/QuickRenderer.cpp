// The Qt Quick renderer: the tree walk that keeps items in step, input, frames and screenshots.
#include "platform/render/QuickRenderer.h"

#include "platform/render/AccessibilityBridge.h"
#include "platform/render/QuickWebEngine.h"
#include "platform/render/QuickWebPage.h"
#include "platform/render/TextEditingHost.h"
#include "platform/render/ViewItem.h"
#include "platform/ui/AccessibleTree.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/WebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTouchEvent>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcRender, "vk.render")

namespace vk {

namespace {
// The phone's spinner steps twelve times a second.
constexpr int kSpinnerStepMs = 83;
// A window that is shown but never drawn (covered, on another desktop) lets the pages start after this.
constexpr int kWebStartWithoutFrameMs = 2000;
// Where the web engine module may be: relative to the program's folder as installed (bin/ → lib/vakonett/),
// and in a build tree, whose programs lie one or two folders below the top that holds it the same way.
QStringList webEngineModulePaths()
{
    QStringList paths;
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 3; ++up) {
        paths << QDir::cleanPath(dir.filePath(QStringLiteral(VAKONETT_WEB_ENGINE_MODULE)));
        if (!dir.cdUp())
            break;
    }
    return paths;
}
} // namespace

void QuickRenderer::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
#ifdef Q_OS_UNIX
    if (::geteuid() == 0 && !flags.contains("--no-sandbox")) {
        // Chromium refuses to start its sandbox as root; an ordinary user keeps it.
        flags += " --no-sandbox";
        qCInfo(lcRender) << "running as root: WebEngine starts with --no-sandbox";
    }
#endif
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) {
        // No display and no GPU: Qt Quick draws in software, and Chromium composites in software too.
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (!flags.contains("--disable-gpu"))
            flags += " --disable-gpu --disable-gpu-compositing";
    }
    if (!flags.trimmed().isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    // What WebEngine asks of the application before it exists, without loading WebEngine now (its module
    // comes with the first page): contexts it can share, and a graphics API its views can draw with.
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::Software && api != QSGRendererInterface::OpenGL
        && api != QSGRendererInterface::Vulkan && api != QSGRendererInterface::Metal
        && api != QSGRendererInterface::Direct3D11)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

QuickRenderer::QuickRenderer(Screen &screen, const ImageLibrary &images)
    : m_screen(screen)
    , m_engine(std::make_unique<QQmlEngine>())
    , m_window(std::make_unique<QQuickWindow>())
    , m_presenter(images)
{
    const QSize size(int(std::ceil(screen.width())), int(std::ceil(screen.height())));
    m_window->resize(size);
    m_window->setMinimumSize(size);
    m_window->setMaximumSize(size);
    m_window->setColor(Qt::black);
    m_window->setTitle(QCoreApplication::applicationName());
    m_window->installEventFilter(this);

    m_parking = new QQuickItem(m_window->contentItem());
    m_parking->setObjectName(QStringLiteral("webParking"));
    m_parking->setVisible(false);
    m_webEngine = std::make_unique<QuickWebEngine>(*m_engine, *m_parking);
    m_webEngine->setModulePaths(webEngineModulePaths());
    m_editing = std::make_unique<TextEditingHost>(*m_engine);
    QQmlComponent ring(m_engine.get(), QUrl(QStringLiteral("qrc:/vk/render/qml/FocusRing.qml")));
    m_focusRing.reset(qobject_cast<QQuickItem *>(ring.create()));
    if (m_focusRing) {
        m_focusRing->setParentItem(m_window->contentItem());
        m_focusRing->setZ(1e6);
        m_focusRing->setVisible(false);
    } else {
        qCWarning(lcRender) << "focus ring:" << ring.errorString();
    }
    m_keyboard = std::make_unique<KeyboardFocus>(screen);
    m_keyboard->focusChanged.connect([this](View *) { scheduleFrame(); });
    m_accessibility = std::make_unique<AccessibilityBridge>(*this, screen, *m_keyboard);

    // The model's changes ask for a frame; the frame brings the items in step just before Qt Quick syncs.
    screen.window()->onSubtreeDirty = [this] { scheduleFrame(); };
    m_responderConnection = screen.firstResponderChanged.connect([this](View *) { scheduleFrame(); });
    connect(m_window.get(), &QQuickWindow::afterAnimating, this, &QuickRenderer::sync);
    // A threaded render loop swaps on its own thread; what follows a frame runs on the main thread.
    connect(m_window.get(), &QQuickWindow::frameSwapped, this, &QuickRenderer::frameSwapped,
        Qt::QueuedConnection);
    m_spinnerTimer.setInterval(kSpinnerStepMs);
    connect(&m_spinnerTimer, &QTimer::timeout, this, &QuickRenderer::turnSpinners);
}

QuickRenderer::~QuickRenderer()
{
    m_screen.window()->onSubtreeDirty = nullptr;
    m_screen.firstResponderChanged.disconnect(m_responderConnection);
    m_window->removeEventFilter(this);
    m_spinnerTimer.stop();
    m_accessibility.reset();
    m_focusRing.reset();
    m_editing.reset();
    m_items.clear();
    m_webEngine.reset();
}

void QuickRenderer::show()
{
    sync();
    m_window->show();
    QTimer::singleShot(kWebStartWithoutFrameMs, this, [this] { m_webEngine->allowStart(); });
}

void QuickRenderer::frameSwapped()
{
    if (std::exchange(m_firstFrameDrawn, true))
        return;
    disconnect(m_window.get(), &QQuickWindow::frameSwapped, this, &QuickRenderer::frameSwapped);
    Q_EMIT firstFrameDrawn();
    // The pages waiting for WebEngine start it now, after the frame is out.
    m_webEngine->allowStart();
}

void QuickRenderer::scheduleFrame()
{
    // A change made while the frame is being synced (by a callback the sync set off) gets the next frame.
    if (m_syncing)
        m_frameRequested = true;
    else
        m_window->update();
}

ViewItem *QuickRenderer::findItem(quint64 id) const
{
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.get();
}

ViewItem *QuickRenderer::itemFor(const View &view) const
{
    return findItem(view.id());
}

ViewItem *QuickRenderer::createItem(const Ref<View> &view)
{
    auto item = std::make_unique<ViewItem>(view);
    ViewItem *raw = item.get();
    m_items[view->id()] = std::move(item);
    return raw;
}

void QuickRenderer::sync()
{
    if (m_syncing)
        return;
    m_syncing = true;
    m_presenter.setDevicePixelRatio(m_window->effectiveDevicePixelRatio());

    View *responder = m_screen.firstResponder();
    const bool editable = dynamic_cast<TextInput *>(responder) != nullptr;
    m_presenter.setEditingView(editable ? responder : nullptr);

    const Ref<View> &root = m_screen.window();
    bool force = false;
    if (!m_rootItem) {
        m_rootItem = createItem(root);
        m_rootItem->setParentItem(m_window->contentItem());
        force = true;
    }
    const bool changed = force || root->isDirty() || root->isSubtreeDirty();
    if (changed)
        syncView(*root, *m_rootItem, force);
    for (ViewItem *orphan : std::exchange(m_orphans, {})) {
        if (!orphan->parentItem())
            destroySubtree(orphan);
    }

    // A focus change alters what the old and the new first responder draw themselves.
    Ref<View> last = m_lastResponder.lock();
    if (last.get() != responder) {
        reapply(last.get());
        reapply(responder);
        m_lastResponder = responder ? responder->ref() : Ref<View>();
    }
    m_editing->sync(editable ? responder : nullptr, responder ? findItem(responder->id()) : nullptr);
    placeFocusRing();

    if (m_spinners.empty())
        m_spinnerTimer.stop();
    else if (!m_spinnerTimer.isActive())
        m_spinnerTimer.start();
    m_syncing = false;
    if (std::exchange(m_frameRequested, false))
        m_window->update();
    if (changed)
        m_accessibility->treeChanged();
}

void QuickRenderer::placeFocusRing()
{
    if (!m_focusRing)
        return;
    View *focused = m_focusRingShown ? m_keyboard->focused() : nullptr;
    const QRectF area = focused ? AccessibleTree::visibleArea(*focused) : QRectF();
    m_focusRing->setVisible(!area.isEmpty());
    if (area.isEmpty())
        return;
    // Around the control, just outside it, kept inside the window.
    const QRectF ring = area.adjusted(-3, -3, 3, 3) & QRectF(QPointF(), m_screen.size());
    m_focusRing->setPosition(ring.topLeft());
    m_focusRing->setSize(ring.size());
}

bool QuickRenderer::handleKey(const QKeyEvent &key)
{
    // A web page keeps its keys for its own fields and links.
    for (QQuickItem *item = m_window->activeFocusItem(); item; item = item->parentItem()) {
        if (item->inherits("QQuickWebEngineView"))
            return false;
    }
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    bool used = false;
    switch (key.key()) {
    case Qt::Key_Tab:
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        used = modifiers & Qt::ShiftModifier ? m_keyboard->moveBackward() : m_keyboard->moveForward();
        m_focusRingShown = true;
        break;
    case Qt::Key_Backtab:
        used = m_keyboard->moveBackward();
        m_focusRingShown = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A text input keeps these for editing (its editor has them); the keyboard presses anything else.
        if (modifiers != Qt::NoModifier)
            return false;
        used = m_keyboard->pressFocused();
        break;
    case Qt::Key_Escape:
        used = m_keyboard->escape();
        break;
    default:
        return false;
    }
    scheduleFrame();
    return used;
}

void QuickRenderer::reapply(const View *view)
{
    if (!view)
        return;
    if (ViewItem *item = findItem(view->id())) {
        if (Ref<View> alive = item->view())
            m_presenter.apply(*alive, *item);
    }
}

void QuickRenderer::syncView(View &view, ViewItem &item, bool force)
{
    if (force || view.isDirty()) {
        m_presenter.apply(view, item);
        afterApply(view, item);
    }
    const bool childrenChanged = force || view.childrenChanged();
    const bool descend = childrenChanged || view.isSubtreeDirty();
    view.clearDirty();
    if (!descend)
        return;

    QQuickItem *layer = item.subviewLayer();
    int z = 0;
    for (const Ref<View> &child : view.subviews()) {
        ViewItem *childItem = findItem(child->id());
        const bool fresh = childItem == nullptr;
        if (fresh)
            childItem = createItem(child);
        if (childrenChanged) {
            if (childItem->parentItem() != layer)
                childItem->setParentItem(layer);
            childItem->setZ(z++);
        }
        // A new item (also for a view that comes back to the window) needs its whole subtree.
        if (fresh || force)
            syncView(*child, *childItem, true);
        else if (child->isDirty() || child->isSubtreeDirty())
            syncView(*child, *childItem, false);
    }
    if (childrenChanged)
        detachStaleChildren(view, item);
}

void QuickRenderer::detachStaleChildren(const View &view, ViewItem &item)
{
    const auto children = item.subviewLayer()->childItems();
    if (children.size() == qsizetype(view.subviews().size()))
        return; // every child item was just placed for a subview
    std::unordered_set<quint64> current;
    for (const Ref<View> &child : view.subviews())
        current.insert(child->id());
    for (QQuickItem *child : children) {
        auto *childItem = qobject_cast<ViewItem *>(child);
        if (childItem && !current.count(childItem->viewId())) {
            // Gone from here; destroyed after the walk unless the view turned up elsewhere in the tree.
            childItem->setParentItem(nullptr);
            m_orphans.push_back(childItem);
        }
    }
}

void QuickRenderer::destroySubtree(ViewItem *item)
{
    std::vector<ViewItem *> doomed { item };
    for (size_t i = 0; i < doomed.size(); ++i) {
        for (QQuickItem *child : doomed[i]->subviewLayer()->childItems()) {
            if (auto *childItem = qobject_cast<ViewItem *>(child))
                doomed.push_back(childItem);
        }
    }
    // Children first, so no item outlives its parent's bookkeeping.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        const quint64 id = (*it)->viewId();
        m_spinners.erase(id);
        m_items.erase(id);
    }
}

void QuickRenderer::afterApply(View &view, ViewItem &item)
{
    if (auto *spinner = dynamic_cast<ActivityIndicator *>(&view)) {
        if (spinner->isAnimating())
            m_spinners.insert(view.id());
        else
            m_spinners.erase(view.id());
    } else if (auto *web = dynamic_cast<WebView *>(&view)) {
        if (auto *page = dynamic_cast<QuickWebPage *>(web->page()))
            page->place(&item);
    } else if (&view == m_editing->editingView()) {
        m_editing->refresh();
    }
}

void QuickRenderer::turnSpinners()
{
    m_spinnerPhase = (m_spinnerPhase + 1) % 12;
    m_presenter.setSpinnerPhase(m_spinnerPhase);
    for (auto it = m_spinners.begin(); it != m_spinners.end();) {
        ViewItem *item = findItem(*it);
        Ref<View> view = item ? item->view() : nullptr;
        auto *spinner = dynamic_cast<ActivityIndicator *>(view.get());
        if (!spinner || !spinner->isAnimating()) {
            it = m_spinners.erase(it);
            continue;
        }
        if (item->isVisible())
            m_presenter.applySpinner(*spinner, *item);
        ++it;
    }
    if (m_spinners.empty())
        m_spinnerTimer.stop();
}

QImage QuickRenderer::grab()
{
    sync();
    return m_window->grabWindow();
}

bool QuickRenderer::screenshot(const QString &path)
{
    const QImage image = grab();
    if (image.isNull()) {
        qCWarning(lcRender) << "screenshot: nothing to grab";
        return false;
    }
    if (!image.save(path, "PNG")) {
        qCWarning(lcRender) << "screenshot: cannot write" << path;
        return false;
    }
    return true;
}

bool QuickRenderer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window.get())
        return false;
    TouchRouter &touches = m_screen.touches();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Touch screens deliver touch events below; their mouse echoes are skipped.
        if (mouse->source() != Qt::MouseEventNotSynthesized)
            break;
        const QPointF point = mouse->position();
        if (event->type() == QEvent::MouseButtonPress)
            m_focusRingShown = false;
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            touches.touchBegan(point);
        else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
            touches.touchMoved(point);
        else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            touches.touchEnded(point);
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *touch = static_cast<QTouchEvent *>(event);
        if (event->type() == QEvent::TouchCancel) {
            touches.touchCancelled();
            break;
        }
        if (touch->points().isEmpty())
            break;
        // One finger, as the phone app uses: the first point.
        const QPointF point = touch->points().first().position();
        if (event->type() == QEvent::TouchBegin)
            touches.touchBegan(point);
        else if (event->type() == QEvent::TouchUpdate)
            touches.touchMoved(point);
        else
            touches.touchEnded(point);
        break;
    }
    case QEvent::KeyPress:
        if (handleKey(*static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::Close:
        if (onClosed)
            onClosed();
        break;
    default:
        break;
    }
    // The event goes on to Qt Quick too, so web pages and the native editor get their clicks and keys (all
    // but the keyboard focus keys used above).
    return false;
}

} // namespace vk
