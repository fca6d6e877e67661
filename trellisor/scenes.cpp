/*
 * Answers questions about the scene table at run time: whether the device can run a scene, what to
 * say when it cannot, and which names the captions use.
 */
#include "trellisor/scenes.h"

#include "trellisor/bounded_text.h"
#include "trellisor/state.h"

namespace trellisor {

bool shaderModelAvailable(const D3DTestState& s, ShaderModel model) {
    switch (model) {
        case ShaderModel::Any: return true;
        case ShaderModel::Pixel2: return s.ps2Available != 0;
        case ShaderModel::Vertex2: return s.vs2Available != 0;
    }
    return true;
}

const MissingShaderTexts& missingShaderTexts(ShaderModel model) {
    // Static, so the returned references stay valid after the call.
    static const MissingShaderTexts none{"", "", ""};
    static const MissingShaderTexts pixel{"  Pixel Shader Not Available\n", "Pixel Shader 2 Not Available", "PS2 N/A "};
    static const MissingShaderTexts vertex{"  Vertex Shader Not Available\n", "Vertex Shader 2 Not Available",
                                           "VS2 N/A "};
    switch (model) {
        case ShaderModel::Any: return none;
        case ShaderModel::Pixel2: return pixel;
        case ShaderModel::Vertex2: return vertex;
    }
    return none;
}

void copyTestNames(D3DTestState& s) {
    for (int test = 1; test <= kSceneCount; ++test) boundedCopy(s.testNames[test], 60, sceneOf(test).name);
    // Names are stored by test number from 1, so this entry, number 9 with eight scenes, serves
    // once currentTest has passed the last test.
    boundedCopy(s.testNames[kSceneCount + 1], 60, kFinishedName);
}

}  // namespace trellisor
