#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"

class RecyclingListView;

// The drum chooser: the downloaded ".drum" fills of the drum folder, newest first; a chosen row
// goes into the fill slot bianzouMber.
class ChooseDrum : public engine::Component {
public:
    RecyclingListView* UI_VerticalScrol = nullptr;
    int bianzouMber = 1;
    int paizi = 4;
    // Full paths of the rows, in row order.
    std::vector<std::string> paths;

    void GetStylesPath();
    void SetDanqianchord(int bianzounbe);
    void SetBianzou(int bianzounbe) { bianzouMber = bianzounbe; }
    void Hideit();
    void ObjSetActive(engine::GameObject* obj, bool active);
    static std::string GetName(const std::string& p);
    void UI_VerticalScroll_NormalCallBack(engine::GameObject* row, int index, bool isUpdate);
};
