// Property animations on the run loop's clock: block (timed), spring, basic and key-frame animations.
#pragma once

#include "platform/animation/AnimationChanges.h"
#include "platform/animation/Curve.h"
#include "platform/core/RunLoop.h"

#include <list>

namespace vk {

class Animator final
{
public:
    using Completion = std::function<void(bool finished)>;

    explicit Animator(RunLoop &loop);
    ~Animator();
    Animator(const Animator &) = delete;
    Animator &operator=(const Animator &) = delete;

    // A block animation: the views take the new values at once (reading them gives the targets) and are
    // drawn moving there from where they are drawn now. It replaces any running animation of the same
    // properties; the completion runs once, when the last of its changes ends (finished false if one was
    // replaced before its end).
    void animate(double duration, const std::function<void(AnimationChanges &)> &changes,
        Completion completion = {}, Curve curve = Curve::EaseInOut, double delay = 0);

    // A spring toward target that writes the property every frame. It replaces the running animation under
    // the same key of the same view and starts from the current value. Bounciness and speed follow the
    // usual scales: 4 / 12 is calm; larger bounciness overshoots more, larger speed settles sooner.
    void spring(const Ref<View> &view, AnimProperty property, const AnimValue &target, double bounciness,
        double speed, const QString &key, Completion completion = {});
    // A timed animation that writes the property every frame; keyed like spring().
    void basic(const Ref<View> &view, AnimProperty property, const AnimValue &target, double duration,
        Curve curve, const QString &key, Completion completion = {});
    // Key frames evenly spread over the duration, drawn only: the property's own value is unchanged and
    // the animation is removed when it ends.
    void keyframes(const Ref<View> &view, AnimProperty property, std::vector<AnimValue> values,
        double duration, const QString &key, Completion completion = {});

    void removeAnimation(const View &view, const QString &key);
    void removeAnimations(const View &view, AnimProperty property);
    void removeAllAnimations(const View &view);
    [[nodiscard]] bool hasAnimation(const View &view, const QString &key) const;
    [[nodiscard]] bool isAnimating(const View &view) const;
    [[nodiscard]] int activeCount() const { return int(m_active.size()); }

    // Spring constants for a bounciness / speed pair (damping ratio, angular frequency in rad/s).
    [[nodiscard]] static std::pair<double, double> springConstants(double bounciness, double speed);

private:
    enum class Kind { Block, Spring, Basic, Keyframes };
    struct Group
    {
        Completion completion;
        int remaining = 0;
        bool finished = true;
    };
    struct Active
    {
        WeakRef<View> view;
        const View *viewKey = nullptr;
        AnimProperty property = AnimProperty::Alpha;
        QString key;
        Kind kind = Kind::Block;
        AnimValue from {};
        AnimValue to {};
        AnimValue velocity {};
        AnimValue current {};
        std::vector<AnimValue> frames;
        double start = 0;
        double duration = 0;
        Curve curve = Curve::Linear;
        double zeta = 1;
        double omega = 1;
        std::shared_ptr<Group> group;
    };

    [[nodiscard]] Active keyed(
        const Ref<View> &view, AnimProperty property, const QString &key, Kind kind, Completion completion);
    void add(Active active);
    void cancelWhere(const std::function<bool(const Active &)> &match);
    void finish(Active &active, bool finished);
    void tick();
    void scheduleTick();
    // Advances one animation to `now`; true when it has ended.
    bool step(Active &active, double now);

    RunLoop &m_loop;
    std::list<Active> m_active;
    TimerId m_tick = 0;
    double m_lastTick = 0;
};

} // namespace vk
