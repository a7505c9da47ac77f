/*
 * Builds a new XSettingsAnimationSwitch on each call, so two callers never share one.
 */
#include "AnimationSwitch.h"

#include "linux/XSettings/XSettingsAnimationSwitch.h"

namespace Quillora {

std::shared_ptr<AnimationSwitch> createAnimationSwitch()
{
    return std::make_shared<XSettingsAnimationSwitch>();
}

} // namespace Quillora

#include "moc_AnimationSwitch.cpp"
