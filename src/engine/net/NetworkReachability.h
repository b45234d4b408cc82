// Whether the device has a way onto a network, as the game asks before fetching ads.
#pragma once

namespace Engine {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

} // namespace Engine
