/*
 * Offers the voices of ScenePublicVar::instruments and gives the clicked one to whatever target is
 * current. Two inputs meet in yinseLeixing: the target buttons set it through ButtonDinjiNamed,
 * and Choose reads it when a row is clicked. Changing the target therefore needs no new binding of
 * the rows. The red label shows the current target.
 */
#include "keyboard/ChooseYinse.h"

#include <array>
#include <string>

#include "core/InterfaceSound.h"
#include "core/ScenePublicVar.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/ChooseStyle.h"
#include "keyboard/KeyBoard.h"
#include "library/RecyclingListView.h"

namespace {

void SetLabelColor(engine::GameObject* obj, engine::Color c) {
    engine::GameObject* holder = obj ? obj->FindChild("Text") : nullptr;
    if (auto* label = holder ? holder->GetComponent<engine::Text>() : nullptr) label->color = c;
}

}  // namespace

void ChooseYinse::Start() {
    // The row count is taken here, so the instruments have to be loaded before Start runs.
    ChooseStyle::ShowRows(UI_VerticalScrol, static_cast<int>(ScenePublicVar::instruments.size()),
                          [this](engine::GameObject* row, int index, bool isUpdate) {
                              UI_VerticalScroll_NormalCallBack(row, index, isUpdate);
                          });
    // Red from the beginning, to match the initial target jianpanyinse.
    SetLabelColor(jianpan, {1, 0, 0, 1});
}

void ChooseYinse::ButtonDinji() {
    engine::World* world = engine::World::Current();
    engine::GameObject* selected = world ? world->eventSystem().currentSelectedGameObject() : nullptr;
    ButtonDinjiNamed(selected ? selected->name() : "");
}

void ChooseYinse::ButtonDinjiNamed(const std::string& name) {
    // The names, the buttons and the values of YinseLeixing share one order, because the index
    // found is cast to the enum; a new target has to go in the same place in all three.
    // "yuzhibantan1" is index 4, which colours yushebantan1. The strings are compared with object
    // names and differ from the member names.
    static const std::array<const char*, 6> kNames = {"jianpan", "bantan", "yuzhijianpan1", "yuzhijianpan2", "yuzhibantan1",
                                                      "yuzhibantan2"};
    const std::array<engine::GameObject*, 6> buttons = {jianpan, bantan, yushejianpan1, yushejianpan2, yushebantan1,
                                                        yushebantan2};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // A name that matches none leaves the target and the colours as they are.
        if (name != kNames[i]) continue;
        yinseLeixing = static_cast<YinseLeixing>(i);
        for (std::size_t j = 0; j < buttons.size(); ++j)
            SetLabelColor(buttons[j], j == i ? engine::Color{1, 0, 0, 1} : engine::Color::black());
        return;
    }
}

void ChooseYinse::Hideit() { gameObject()->SetActive(false); }

void ChooseYinse::ObjSetActive(engine::GameObject* obj, bool active) {
    if (obj) obj->SetActive(active);
}

void ChooseYinse::UI_VerticalScroll_NormalCallBack(engine::GameObject* row, int index, bool) {
    if (!row || index < 0 || index >= static_cast<int>(ScenePublicVar::instruments.size())) return;
    if (engine::GameObject* holder = row->FindChild("Text"))
        if (auto* label = holder->GetComponent<engine::Text>())
            label->text = ScenePublicVar::ShownName(ScenePublicVar::instruments[static_cast<std::size_t>(index)]);
    row->SetName(std::to_string(index));
    if (auto* button = row->GetComponent<engine::Button>()) {
        button->onClick.RemoveAllListeners();
        // Only the index is captured; Choose looks up the target at the click and checks the index
        // again.
        button->onClick.AddListener([this, index] { Choose(index); });
    }
}

void ChooseYinse::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(ScenePublicVar::instruments.size())) return;
    KeyBoard* kb = KeyBoard::keyBoard;
    const std::string name = ScenePublicVar::ShownName(ScenePublicVar::instruments[static_cast<std::size_t>(index)]);
    switch (yinseLeixing) {
        case YinseLeixing::jianpanyinse:
            if (kb) kb->SetSound(index);
            break;
        case YinseLeixing::bantanyinse:
            // 0xC2 is the MIDI program change status for the third channel, with the voice index
            // as program number. It goes straight to the synth, so this target works without a
            // KeyBoard.
            InterfaceSound::SendMessageSynth(0xC2, index, 0);
            break;
        case YinseLeixing::yuzhijianpan1:
        case YinseLeixing::yuzhijianpan2:
        case YinseLeixing::yuzhibantan1:
        case YinseLeixing::yuzhibantan2: {
            if (!kb) break;
            // The four preset targets, 2 to 5, become slots 0 to 3: the first two are keyboard
            // presets, the last two accompaniment presets, and jj is the place within the pair.
            // yuzhibantan1 is 4, so slot 2 and jj 0: the index goes into yuzhiyinseBantan[0] and
            // the name to button group 3. The voice is only stored here, not sent to the synth.
            const int slot = static_cast<int>(yinseLeixing) - 2;
            const int jj = slot % 2;
            if (slot < 2)
                kb->yuzhiyinseKeytype[static_cast<std::size_t>(jj)] = index;
            else
                kb->yuzhiyinseBantan[static_cast<std::size_t>(jj)] = index;
            kb->SetYUZHIBtnName(slot < 2 ? 2 : 3, jj, name);
            break;
        }
    }
}
