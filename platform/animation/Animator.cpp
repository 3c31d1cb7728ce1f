// The animation engine: a list of running animations stepped on frame timers of the run loop.
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

namespace vk {

namespace {

// Clock readings that differ by less than this are the same moment (sums of seconds are not exact).
constexpr double kTimeEpsilon = 1e-9;

// Interpolates each slot on its own: t = 0 gives a and t = 1 gives b. For example, a = 0, b = 10
// and t = 0.25 give 2.5. A curve's value, not the raw time fraction, is passed as t.
AnimValue lerp(const AnimValue &a, const AnimValue &b, double t)
{
    AnimValue r {};
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = a[i] + (b[i] - a[i]) * t;
    return r;
}

// How close a spring must be, in the property's own units, to count as settled.
double settleThreshold(AnimProperty property)
{
    // Position-like properties are measured in screen units, so a hundredth is close enough.
    // Alpha, scale, colour and shadow opacity live near 0 to 1 and need the finer threshold.
    switch (property) {
    case AnimProperty::Frame:
    case AnimProperty::Translation:
    case AnimProperty::BoundsOrigin:
        return 0.01;
    default:
        return 0.0005;
    }
}

} // namespace

Animator::Animator(RunLoop &loop)
    : m_loop(loop)
{
}

Animator::~Animator()
{
    if (m_tick)
        m_loop.cancel(m_tick);
}

std::pair<double, double> Animator::springConstants(double bounciness, double speed)
{
    // Bounciness lowers the damping ratio (0 = no overshoot, 50 ≈ very springy); speed raises the frequency.
    const double zeta = std::clamp(1.0 - bounciness / 50.0, 0.2, 1.0);
    // For example, bounciness 4 and speed 12 give zeta = 1 − 0.08 = 0.92 and omega = 12 + 3.6 =
    // 15.6. Negative bounciness clamps zeta to 1, and bounciness of 40 or more hits the 0.2 floor.
    // Negative speed counts as 0.
    const double omega = 12.0 + std::max(0.0, speed) * 0.3;
    return { zeta, omega };
}

void Animator::animate(double duration, const std::function<void(AnimationChanges &)> &changes,
    Completion completion, Curve curve, double delay)
{
    // The whole block runs before any view is touched. Its setters therefore read the views'
    // values as they were before this animation.
    AnimationChanges collected;
    changes(collected);
    // One group is shared by every change of the block, so the completion waits for all of them.
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    const double now = m_loop.now();
    std::vector<Active> started;
    for (const auto &change : collected.changes()) {
        Ref<View> view = change.view.lock();
        // Views that died after being queued are skipped and do not count toward the group's
        // remaining changes.
        if (!view)
            continue;
        Active a;
        a.view = view;
        a.viewKey = view.get();
        a.property = change.property;
        a.kind = Kind::Block;
        // The key is "block:" plus the property's number. removeAnimation can name it, and
        // hasAnimation can see it.
        a.key = QStringLiteral("block:%1").arg(int(change.property));
        // Starting from the drawn value lets an interrupted animation continue from where it is on
        // screen, not from its old target.
        a.from = view->presentationValue(change.property);
        a.to = change.to;
        a.start = now + std::max(0.0, delay);
        a.duration = std::max(0.0, duration);
        a.curve = curve;
        a.group = group;
        started.push_back(std::move(a));
    }
    group->remaining = int(started.size());
    if (started.empty()) {
        // Nothing to animate still completes, a moment later, as on the phone.
        if (group->completion) {
            auto done = group->completion;
            m_loop.after(std::max(0.0, delay + duration), [done] { done(true); });
        }
        return;
    }
    for (auto &a : started) {
        const View *key = a.viewKey;
        const AnimProperty property = a.property;
        // This cancels every earlier animation of this view and property, of any kind, with
        // finished false, so other groups' completions can run here. Siblings of this block are
        // not yet in m_active and are never cancelled by each other.
        cancelWhere([&](const Active &other) { return other.viewKey == key && other.property == property; });
        Ref<View> view = a.view.lock();
        // The program sees the new value at once; the drawing follows from where it was.
        view->setModelValue(a.property, a.to);
        // A zero-duration, undelayed change gets no override and is drawn at its new value at
        // once. Its entry still ends on the next tick, where t is 1.
        if (a.duration > 0 || a.start > now)
            view->setPresentationOverride(a.property, &a.from);
        add(std::move(a));
    }
    scheduleTick();
}

Animator::Active Animator::keyed(
    const Ref<View> &view, AnimProperty property, const QString &key, Kind kind, Completion completion)
{
    // A keyed animation replaces the one running under its key and starts from where the view is drawn.
    removeAnimation(*view, key);
    Active a;
    a.view = view;
    a.viewKey = view.get();
    a.property = property;
    a.key = key;
    a.kind = kind;
    a.from = view->presentationValue(property);
    a.start = m_loop.now();
    // A group of one change, finished until something cancels it.
    a.group = std::make_shared<Group>(Group { std::move(completion), 1, true });
    return a;
}

void Animator::spring(const Ref<View> &view, AnimProperty property, const AnimValue &target,
    double bounciness, double speed, const QString &key, Completion completion)
{
    if (!view)
        return;
    Active a = keyed(view, property, key, Kind::Spring, std::move(completion));
    // A spring integrates `current` from the drawn value with zero starting velocity.
    a.current = a.from;
    a.to = target;
    std::tie(a.zeta, a.omega) = springConstants(bounciness, speed);
    add(std::move(a));
    scheduleTick();
}

void Animator::basic(const Ref<View> &view, AnimProperty property, const AnimValue &target, double duration,
    Curve curve, const QString &key, Completion completion)
{
    if (!view)
        return;
    Active a = keyed(view, property, key, Kind::Basic, std::move(completion));
    a.to = target;
    a.duration = std::max(0.0, duration);
    a.curve = curve;
    add(std::move(a));
    scheduleTick();
}

void Animator::keyframes(const Ref<View> &view, AnimProperty property, std::vector<AnimValue> values,
    double duration, const QString &key, Completion completion)
{
    if (!view || values.empty())
        return;
    Active a = keyed(view, property, key, Kind::Keyframes, std::move(completion));
    a.frames = std::move(values);
    a.duration = std::max(0.0, duration);
    a.curve = Curve::Linear;
    // The first frame is drawn at once, not only from the first tick.
    view->setPresentationOverride(property, &a.frames.front());
    add(std::move(a));
    scheduleTick();
}

void Animator::add(Active active)
{
    m_active.push_back(std::move(active));
}

// Matches are unlinked first and finished afterwards. A completion that starts or removes
// animations then works on a list no loop is walking.
void Animator::cancelWhere(const std::function<bool(const Active &)> &match)
{
    std::vector<Active> cancelled;
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (match(*it)) {
            cancelled.push_back(std::move(*it));
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &a : cancelled)
        finish(a, false);
}

void Animator::removeAnimation(const View &view, const QString &key)
{
    cancelWhere([&](const Active &a) { return a.viewKey == &view && a.key == key; });
}

void Animator::removeAnimations(const View &view, AnimProperty property)
{
    cancelWhere([&](const Active &a) { return a.viewKey == &view && a.property == property; });
}

void Animator::removeAllAnimations(const View &view)
{
    cancelWhere([&](const Active &a) { return a.viewKey == &view; });
}

bool Animator::hasAnimation(const View &view, const QString &key) const
{
    return std::any_of(m_active.begin(), m_active.end(),
        [&](const Active &a) { return a.viewKey == &view && a.key == key; });
}

bool Animator::isAnimating(const View &view) const
{
    return std::any_of(m_active.begin(), m_active.end(), [&](const Active &a) { return a.viewKey == &view; });
}

void Animator::finish(Active &a, bool finished)
{
    // Only block and key-frame animations draw through an override. Basic and spring animations
    // write the model value, so they leave nothing to clear.
    if (Ref<View> view = a.view.lock()) {
        if (a.kind == Kind::Block || a.kind == Kind::Keyframes)
            view->setPresentationOverride(a.property, nullptr);
    }
    auto group = a.group;
    if (!group)
        return;
    // One interrupted change marks the whole group unfinished.
    if (!finished)
        group->finished = false;
    if (--group->remaining == 0 && group->completion) {
        // The completion is taken out before it runs, so it fires at most once even if it
        // re-enters the animator.
        auto completion = std::move(group->completion);
        group->completion = nullptr;
        completion(group->finished);
    }
}

bool Animator::step(Active &a, double now)
{
    Ref<View> view = a.view.lock();
    // A dead view ends the animation; finish then skips the override.
    if (!view)
        return true;
    switch (a.kind) {
    case Kind::Block:
    case Kind::Basic: {
        // While delayed, nothing is written, and the override set in animate keeps the old value
        // drawn.
        if (now < a.start)
            return false;
        // For example, start 1.0, duration 0.3 and now 1.15 give t = 0.5.
        const double t = a.duration > 0 ? (now - a.start) / a.duration : 1.0;
        // A t such as 0.9999999999 from summed seconds ends now rather than one frame late.
        if (t >= 1.0 - kTimeEpsilon) {
            // A block already set its model value in animate, and clearing the override in finish
            // reveals it. A basic animation must write its target itself.
            if (a.kind == Kind::Basic)
                view->setModelValue(a.property, a.to);
            return true;
        }
        const AnimValue value = lerp(a.from, a.to, applyCurve(a.curve, t));
        if (a.kind == Kind::Block)
            view->setPresentationOverride(a.property, &value);
        else
            view->setModelValue(a.property, value);
        return false;
    }
    case Kind::Keyframes: {
        const double t = a.duration > 0 ? (now - a.start) / a.duration : 1.0;
        if (t >= 1.0 - kTimeEpsilon)
            return true;
        // With three frames and t = 0.75, position is 1.5, i = 1 and j = 2, so the value is
        // halfway between frames 1 and 2.
        const double position = t * double(a.frames.size() - 1);
        const size_t i = std::min(size_t(position), a.frames.size() - 1);
        const size_t j = std::min(i + 1, a.frames.size() - 1);
        const AnimValue value = lerp(a.frames[i], a.frames[j], position - double(i));
        view->setPresentationOverride(a.property, &value);
        return false;
    }
    case Kind::Spring: {
        // Semi-implicit Euler in small fixed steps: stable and the same on every clock.
        double elapsed = now - a.start;
        // Time left over that is shorter than h is not consumed. `start` advances only by whole
        // steps, so the next tick resumes exactly there.
        const double h = 1.0 / 600.0;
        // With unit mass, k = omega² is the stiffness and c = 2·zeta·omega the damping.
        const double k = a.omega * a.omega;
        const double c = 2 * a.zeta * a.omega;
        while (elapsed >= h) {
            for (size_t i = 0; i < 4; ++i) {
                const double x = a.current[i] - a.to[i];
                a.velocity[i] += (-k * x - c * a.velocity[i]) * h;
                a.current[i] += a.velocity[i] * h;
            }
            elapsed -= h;
            a.start += h;
        }
        const double eps = settleThreshold(a.property);
        bool settled = true;
        for (size_t i = 0; i < 4; ++i) {
            // A spring is settled only when every slot is within eps of its target and moves
            // slower than ten times eps. The exact target is then written, so no residue remains.
            if (std::abs(a.current[i] - a.to[i]) > eps || std::abs(a.velocity[i]) > eps * 10)
                settled = false;
        }
        view->setModelValue(a.property, settled ? a.to : a.current);
        return settled;
    }
    }
    return true;
}

void Animator::tick()
{
    // The timer has fired, so its id is spent and must not be cancelled.
    m_tick = 0;
    const double now = m_loop.now();
    m_lastTick = now;
    std::vector<Active> ended;
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (step(*it, now)) {
            ended.push_back(std::move(*it));
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    // Completions run after the walk, for the same reason as in cancelWhere.
    for (auto &a : ended)
        finish(a, true);
    scheduleTick();
}

void Animator::scheduleTick()
{
    if (m_active.empty()) {
        if (m_tick)
            m_loop.cancel(m_tick);
        m_tick = 0;
        return;
    }
    const double now = m_loop.now();
    // The next frame, or sooner when an animation starts or ends before it, so completions land on time.
    double next = now + m_loop.frameInterval();
    // Springs have no end time and advance only on the regular frame interval.
    for (const auto &a : m_active) {
        if (a.kind == Kind::Spring)
            continue;
        const double end = a.start + a.duration;
        if (a.start > now)
            next = std::min(next, a.start);
        if (end > now)
            next = std::min(next, end);
        else
            next = now;
    }
    if (m_tick)
        m_loop.cancel(m_tick);
    // Any earlier timer is replaced, so at most one tick is ever pending.
    m_tick = m_loop.after(next - now, [this] { tick(); });
}

} // namespace vk
