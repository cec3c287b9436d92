/*
 * Gathers the drawn lines under a few head objects, then merges each group's meshes into its head.
 * The grouping happens at once in the scene tree, while the merging waits until each head's cb
 * starts, so the lines must already sit under their heads by then.
 */
#include "drawing/kit/LineGrouping.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/IConstantInterface.h"
#include "drawing/kit/DrawError.h"
#include "engine/Mesh.h"

namespace drawing {

void CombineObject() {
    const std::string rootName = std::string(IConstantInterface::VECTORNAME) + IConstantInterface::PARENTLINENAME;
    engine::GameObject* root = engine::GameObject::Find(rootName);
    if (!root) throw DrawError("no line root \"" + rootName + "\" to group");
    const std::size_t n = root->childCount();
    if (n == 0) throw DrawError("the line root holds no lines");
    // With n = 4500, k is 2: children 0 to 2 become heads and the other 4497 lines move in runs of
    // 2001, 2000 and 496.
    const std::size_t k = n / kLinesPerGroup;
    for (std::size_t i = 0; i <= k; ++i) root->GetChild(i)->SetName("line" + std::to_string(i));
    // Lines move in runs, in order: moves 0 to 2000 under head 0, then 2000 per head.
    for (std::size_t head = 0; root->childCount() > k + 1; ++head) {
        // The run starts at index k + 1 each time because moved lines leave the list; the minimum
        // trims the last run to what remains.
        const std::size_t run = std::min<std::size_t>(head == 0 ? kLinesPerGroup + 1 : kLinesPerGroup,
                                                       root->childCount() - (k + 1));
        root->MoveChildren(k + 1, run, root->GetChild(head), true);
    }
    for (std::size_t i = 0; i <= k; ++i) root->GetChild(i)->AddComponent<cb>();
}

}  // namespace drawing

namespace {
// Depth first, parents before children; an inactive child is skipped together with everything
// below it.
void CollectShownFilters(engine::GameObject& o, std::vector<engine::MeshFilter*>& out) {
    for (const auto& child : o.children()) {
        if (!child->activeSelf()) continue;
        if (auto* filter = child->GetComponent<engine::MeshFilter>()) out.push_back(filter);
        CollectShownFilters(*child, out);
    }
}
}  // namespace

void cb::CombineObject() {
    engine::GameObject* head = gameObject();
    std::vector<engine::MeshFilter*> filters;
    auto* own = head->GetComponent<engine::MeshFilter>();
    // Added here because the collector visits descendants only, not the object it is given.
    if (own) filters.push_back(own);
    CollectShownFilters(*head, filters);

    // The merged mesh lives in the head's frame, so it draws where the single lines did.
    const engine::Affine toHead = engine::Affine::LocalToWorld(*head).Inverse();
    std::vector<engine::CombineInstance> parts;
    parts.reserve(filters.size());
    for (engine::MeshFilter* filter : filters) {
        parts.push_back({filter->sharedMesh, engine::Affine::LocalToWorld(*filter->gameObject()).Then(toHead)});
        filter->gameObject()->SetActive(false);
    }
    if (!own) own = head->AddComponent<engine::MeshFilter>();
    // Built as a new mesh because the head's present mesh may itself be one of the parts.
    auto merged = std::make_shared<engine::Mesh>();
    merged->CombineMeshes(parts);
    own->sharedMesh = std::move(merged);
    // The loop above also hid the head when it had a mesh of its own, and that would hide the
    // whole group.
    head->SetActive(true);
    head->RemoveComponent(this);  // last: this is freed when the frame ends
}
