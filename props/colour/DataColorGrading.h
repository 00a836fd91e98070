#pragma once
// The colour-grading prop: grades the layer's picture through a 3D look-up table in one pass. The
// table is baked on the GPU at every render from white balance, tone, channel mixer, the lift /
// gamma / gain wheels and six hue-style curves (33^3 texels indexed in a log encoding), or it is a
// table imported from a ".cube" file, which then replaces every other setting.
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "media/QVFile.h"
#include "model/params/NData.h"
#include "render/IRenderProperty.h"

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <vector>

namespace Quorvel::Data {

class PList;

class DataColorGrading : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataColorGrading)
    DataColorGrading(); // the project reader supplies the parameters
    explicit DataColorGrading(Logic::NodeBase* node);

    // --- stored ---
    std::shared_ptr<NData> Mask; // the inner mask, none while the prop has none
    std::string CubeFile;        // the whole text of an imported .cube file; empty when none
    std::string CubeFileName;    // the imported file's name with extension

    // The log encoding of the baked table's input space.
    static constexpr float logC_cut = 0.011361f;
    static constexpr float logC_a = 5.555556f;
    static constexpr float logC_b = 0.047996f;
    static constexpr float logC_c = 0.244161f;
    static constexpr float logC_d = 0.386036f;
    static constexpr float logC_e = 5.301883f;
    static constexpr float logC_f = 0.092819f;
    static constexpr int k_Lut3DSize = 33;
    static constexpr int kCurveVectors = 40; // 20 segments of two vectors
    // The title (and so the file name) the prop menu exports under.
    static constexpr const char* kExportTitle = "Quorvel3DLut";

    // --- NData ---
    const ParamMap& GetUIParams() const override;
    void OnFixRef(Logic::NodeBase* node) override;
    void OnFetched(float wtime) override;
    std::string GetEditor() const override;
    void ResetParameters() override;
    void ResetResolution() override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;
    void OnAddedOrRemoved(bool added) override;
    bool HasMask() const override { return true; }
    std::shared_ptr<NData> GetMask() const override { return Mask; }
    void SetMask(std::shared_ptr<NData> mask) override { Mask = std::move(mask); }

    // --- render property ---
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::ColorGrading; }

    // Records the bake (unless a table is imported) and the grading blit of source into target.
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target);

    // The baked table: kept while it exists on the GPU, else made anew.
    void CheckInternalLogLut();
    static Engine::TextureFormat GetLutFormat();
    static bool IsRenderTextureFormatSupportedForLinearFiltering(Engine::TextureFormat format);
    const std::shared_ptr<Engine::RenderTexture>& InternalLogLut() const { return internalLogLut_; }
    const std::shared_ptr<Engine::Texture3D>& CubeTex() const { return cubeTex_; }

    // White balance as LMS multipliers; (1, 1, 1) at temperature and tint 0.
    static glm::vec3 ComputeColorBalance(float temperature, float tint);
    static float StandardIlluminantY(float x);
    static glm::vec3 CIExyToLMS(float x, float y);
    static glm::vec3 ColorToLift(const glm::vec4& color);
    static glm::vec3 ColorToInverseGamma(const glm::vec4& color);
    static glm::vec3 ColorToGain(const glm::vec4& color);
    static float LinearToLogC(float x);
    static float LogCToLinear(float x);

    // The segment array of a curve list (flat before the first and after the last point) and its
    // segment count: points + 1, at most 20; an empty list gives no segment.
    using CurveSegments = std::array<glm::vec4, kCurveVectors>;
    static CurveSegments GetShaderPoints(const PList& list, int& segments);
    static void MakeSeg(CurveSegments& out, int index, glm::vec2 previous, glm::vec2 start, glm::vec2 end,
                        glm::vec2 next);

    // --- .cube files ---
    // Builds the imported table from CubeFile; false (logged) when the text is not a valid table.
    bool GenerateCubetex();
    // The rows of a .cube text (three floats each, red index fastest) and its entries per axis;
    // false (logged) when the text is no valid table.
    static bool ReadCubeTable(const std::string& text, int& size, std::vector<float>& rgb,
                              std::vector<int>* zeroedLines = nullptr);
    // The lines (counted from 0) of the last table built whose rows held a value that is not a
    // number: each such row was taken with zeros from that value on.
    const std::vector<int>& CubeZeroedLines() const { return cubeZeroedLines_; }
    // Why the last GenerateCubetex gave no table (None after a table was built).
    Native::ECubeRefusal CubeRefusal() const { return cubeRefusal_; }
    // Trimmed, then cut at the first "#".
    static std::string FilterLine(const std::string& line);
    // True when the rest of a DOMAIN line holds exactly three numbers; the values are not used.
    static bool ParseDomain(int lineNumber, const std::string& line, glm::vec4 domain);
    // Writes the baked table as "<title>.cube" into the temporary cache folder (shared on phones).
    // Returns the file written, empty when there is no baked table yet or writing failed.
    std::string DumpCube(const std::string& title);

    // The prop row's menu: "_PropMenu/_ImportCube" and "_PropMenu/_ExportCube". False for other paths.
    static constexpr const char* kMenuImportCube = "_PropMenu/_ImportCube";
    static constexpr const char* kMenuExportCube = "_PropMenu/_ExportCube";
    static bool OnPropMenu(const std::shared_ptr<DataColorGrading>& prop, const std::string& path);
    // The import after the picker answered: reads the first picked file into CubeFile.
    void ImportPickedCube(const std::vector<std::string>& paths);

private:
    void BuildParams();
    void AddCurve(const std::string& key);
    void RefillCurve(PList& list) const;
    void SetMaskGlobals(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source);
    void BakeLut(Engine::CommandBuffer& cmd);
    void DestroyCubeTex();

    std::shared_ptr<Engine::Texture3D> cubeTex_;
    std::vector<int> cubeZeroedLines_;
    Native::ECubeRefusal cubeRefusal_ = Native::ECubeRefusal::None; // why the last build gave no table
    std::shared_ptr<Engine::RenderTexture> internalLogLut_;
    mutable ParamMap uiParams_;
};

} // namespace Quorvel::Data
