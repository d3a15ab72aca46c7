#pragma once
// One product button of the item mall. `m_ProductID` is the scene's: the store's product it
// sells (the purchaser binds the button by it). SetProduct keeps a product's id and the
// callback that starts its purchase; the object's Button runs PurchaseButtonClick, which
// calls the callback with the id when both are set and the id is not empty. Main loop only.
#include <functional>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/store/LocalStore.hpp"

namespace zarvo {

class UIIAPProduct : public engine::Component {
public:
    std::string m_ProductID;
    std::function<void(const std::string& productId)> m_PurchaseCallback;

    void SetProduct(const engine::store::Product& product, std::function<void(const std::string&)> callback);
    void PurchaseButtonClick();
    // The store's pending time of a product: this mall shows none.
    void SetPendingTime(float) {}

protected:
    void Start() override;
};

}  // namespace zarvo
