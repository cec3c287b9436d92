#include "library/TestScrollDemo.h"

#include "core/HttpHelper.h"
#include "core/InterfaceSound.h"
#include "keyboard/KeyBoard.h"

void TestScrollDemo::Awake() {
    if (!UI) UI = gameObject()->parent();
}

void TestScrollDemo::Jiazai(bool showMeg) {
    if (loadOK) return;
    if (HttpHelper::Offline()) {
        scyg = "not";
        ObjSetActive(UI, false);
        if (showMeg)
            InterfaceSound::DialogMessage("没有网络！\n如果已经连接网络，请在系统设置里面找到“维拓琴坊”，准许访问网络。", "确定");
        return;
    }
    FirstLoad();
}

void TestScrollDemo::ObjSetActive(engine::GameObject* obj, bool show) {
    if (obj) obj->SetActive(show);
}

void TestScrollDemo::UI1_backBtn() {
    scyg = "not";
    ObjSetActive(UI, false);
    if (KeyBoard::keyBoard) KeyBoard::keyBoard->beginOK = true;
}

// The library's lists come with the store screen; until then nothing is fetched.
void TestScrollDemo::FirstLoad() {}
