/*
 * Remembers a product id and a callback, and hands the id to the callback when the object's Button
 * is clicked.
 */
#include "ui/mall/UIIAPProduct.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/widgets/Button.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

void UIIAPProduct::SetProduct(const engine::store::Product& product, std::function<void(const std::string&)> callback) {
    m_ProductID = product.definition.id;
    m_PurchaseCallback = std::move(callback);
}

void UIIAPProduct::PurchaseButtonClick() {
    if (m_PurchaseCallback && !m_ProductID.empty()) m_PurchaseCallback(m_ProductID);
}

void UIIAPProduct::Start() {
    // The listener can be set before SetProduct: until a callback exists, clicks do nothing.
    if (auto* button = Owner().GetComponent<engine::Button>())
        Extensions::SetListener(button->onClick, [this] { PurchaseButtonClick(); });
}

}  // namespace zarvo
