#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"

class RecyclingListView;

// The style chooser: the downloaded ".stl" styles of the style folder, newest first; a chosen
// row goes into the variation slot bianzouMber.
class ChooseStyle : public engine::Component {
public:
    RecyclingListView* UI_VerticalScrol = nullptr;
    int bianzouMber = 1;
    int paizi = 4;
    bool show = false;
    // Full paths of the rows, in row order.
    std::vector<std::string> paths;

    void GetStylesPath(int pai);
    // Refills with the remembered meter, only while the list is in use.
    void GetStylesPath();
    void SetDanqianchord(int bianzounbe, const std::string& bianzouname);
    void SetBianzou(int bianzounbe) { bianzouMber = bianzounbe; }
    void Hideit();
    void ObjSetActive(engine::GameObject* obj, bool active);
    static std::string GetName(const std::string& p);
    void UI_VerticalScroll_NormalCallBack(engine::GameObject* row, int index, bool isUpdate);

    // Files of a folder with the extension, newest first by creation time (modification time
    // Sets the list view up for two items per line and shows rows rows.
    static void ShowRows(RecyclingListView* list, int rows, std::function<void(engine::GameObject*, int, bool)> callBack);
    // The label of the child named name of this chooser's panel.
    void SetPanelLabel(const std::string& name, const std::string& text);
};
