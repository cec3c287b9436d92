#pragma once

#include "engine/GameObject.h"

class RecyclingListView;

enum class YinseLeixing { jianpanyinse = 0, bantanyinse = 1, yuzhijianpan1 = 2, yuzhijianpan2 = 3, yuzhibantan1 = 4, yuzhibantan2 = 5 };

// The voice chooser: the 128 voices, given to the keyboard, the accompaniment keys or a preset slot.
class ChooseYinse : public engine::Component {
public:
    RecyclingListView* UI_VerticalScrol = nullptr;
    YinseLeixing yinseLeixing = YinseLeixing::jianpanyinse;
    engine::GameObject* jianpan = nullptr;
    engine::GameObject* bantan = nullptr;
    engine::GameObject* yushejianpan1 = nullptr;
    engine::GameObject* yushejianpan2 = nullptr;
    engine::GameObject* yushebantan1 = nullptr;
    engine::GameObject* yushebantan2 = nullptr;

    void Start() override;
    // The target buttons, by the selected control's name.
    void ButtonDinji();
    void ButtonDinjiNamed(const std::string& name);
    void Hideit();
    void ObjSetActive(engine::GameObject* obj, bool active);
    void UI_VerticalScroll_NormalCallBack(engine::GameObject* row, int index, bool isUpdate);
    // Gives voice index to the current target.
    void Choose(int index);
};
