/*
 * Swaps two window objects over two firings: the first hides win3 and shows win2, the second shows
 * win3 again and leaves win2 on.
 */
#include "stages/Quillon.h"

#include "engine/scene/GameObject.h"

namespace Marrowbeat {

void Quillon::OnFirstFiring() {
    if (win3) {
        win3->SetActive(false);
    }
    if (win2) {
        win2->SetActive(true);
    }
}

void Quillon::OnSecondFiring() {
    if (win3) {
        win3->SetActive(true);
    }
}

} // namespace Marrowbeat
