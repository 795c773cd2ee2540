// The list of demo pages: one line a page, each page in its own files.
#include "app/demo/DemoPages.h"

#include "app/demo/DemoScene.h"
#include "app/demo/DocumentsPage.h"
#include "app/demo/SkeletonScrollPage.h"
#include "app/demo/UiKitPage.h"

namespace zoo::demo {

const std::vector<DemoPage>& demoPages() {
    static const std::vector<DemoPage> pages = {
        {"nodes", [] { return static_cast<ze::Scene*>(DemoScene::create()); }},
        {"skeletons and scroll layers", [] { return createSkeletonScrollPage(); }},
        {"scene documents", [] { return createDocumentsPage(); }},
        {"ui kit", [] { return createUiKitPage(); }},
    };
    return pages;
}

} // namespace zoo::demo
