#include "model/anno_container_interface.h"

namespace {

// Keeps the saved texts as given until the annotation framework installs its container;
// it cannot move what it does not understand, so orientation operations leave them as is.
class TextKeepingContainer final : public AnnoContainerInterface
{
public:
    // Reads the other container through its Save methods, so the source may be of a different type
    // than this one.
    void CopyFrom(const AnnoContainerInterface &other) override
    {
        m_shutters = other.SaveShutters();
        m_annotations = other.SaveAnnotations();
    }
    void DeleteAll() override
    {
        m_shutters.clear();
        m_annotations.clear();
    }
    void FlipAll(int, int, int) override {}
    void RotateAll(int, int, int) override {}
    void SetPixelSpacing(float, float) override {}
    void SetCreator(const QString &) override {}
    void SetImageSize(double, double) override {}
    void SetImageSizeInt(int, int) override {}
    QString SaveShutters() const override { return m_shutters; }
    QString SaveAnnotations() const override { return m_annotations; }
    void LoadShutters(const QString &text) override { m_shutters = text; }
    void LoadAnnotations(const QString &text) override { m_annotations = text; }
    void SetDefaultProperties(const AnnoPropertyDefaults &) override {}

private:
    QString m_shutters;
    QString m_annotations;
};

AnnoContainerInterface::Factory &factory()
{
    // Built on the first call, so a factory can be set even during another file's static
    // initialisation.
    static AnnoContainerInterface::Factory installed;
    return installed;
}

} // namespace

void AnnoContainerInterface::SetFactory(Factory f)
{
    // Passing an empty factory brings the text-keeping container back for later Create calls.
    factory() = std::move(f);
}

std::unique_ptr<AnnoContainerInterface> AnnoContainerInterface::Create()
{
    // Calling an empty std::function would throw, hence the test; a factory that returns null also
    // ends at the fallback, so the result is never null.
    if (factory()) {
        if (std::unique_ptr<AnnoContainerInterface> container = factory()())
            return container;
    }
    return std::make_unique<TextKeepingContainer>();
}
