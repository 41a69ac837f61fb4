#pragma once
// Creation sites of widgets, and the diagnostic hint a widget made at a known site can carry.
//
// A site is a source file name and a line. This platform has no stack walk: every lookup gives
// the one shared empty site (empty name, line 0), so widgets never attach a hint on their own
// here; assignFileLine-style calls with an explicit site still can.

#include <string>

#include "engine/base/Color.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

class ZebStackInfo {
public:
    std::string file;
    int line = 0;

    // Whether this is a known site (a line other than 0).
    bool isKnown() const { return line != 0; }

    // The site of the caller `level` frames up the stack; the shared empty site here.
    static const ZebStackInfo& getInfoByStackLevel(int level);
    // The site of a return address; the shared empty site here.
    static const ZebStackInfo& getInfoByAddr(const void* address);
};

// The diagnostic hint: a thin outline around the owning node's content, labelled with the owner's
// class name and creation site (a developer tool). Shown only while showing is switched on.
class ZebStackHint : public engine::Node {
public:
    // A hint for an object of `className` made at `site`; autoreleased.
    static ZebStackHint* create(const std::string& className, const ZebStackInfo& site);

    const std::string& getClassName() const { return className_; }
    const ZebStackInfo& getSite() const { return site_; }
    // "ZebSprite main.cpp:12"
    std::string getDescription() const;

    // Every hint starts hidden; the developer tool switches them on.
    void setShowing(bool showing) { showing_ = showing; }
    bool isShowing() const { return showing_; }

    // Queues the outline of a `size` rectangle (content space of `worldTransform`).
    void drawAround(engine::Renderer* renderer, const engine::AffineTransform& worldTransform, const engine::Size& size,
                    float globalZ);

private:
    ZebStackHint() = default;
    std::string className_;
    ZebStackInfo site_;
    bool showing_ = false;
    engine::Quad edges_[4];
};

// The part of a wrapper that holds its hint (retained) and draws it around the wrapper's visit.
class ZebHinted {
public:
    ZebHinted() = default;
    ZebHinted(const ZebHinted&) = delete;
    ZebHinted& operator=(const ZebHinted&) = delete;
    virtual ~ZebHinted() = default;

    ZebStackHint* getStackHint() const { return hint_.get(); }
    // Attaches a new hint for the site (releasing the old one) when the site is known.
    void attachStackHint(const std::string& className, const ZebStackInfo& site);
    void detachStackHint() { hint_.reset(); }

protected:
    // Whether visit should draw the hint.
    bool isHintShowing() const { return hint_ && hint_->isShowing(); }
    // assignStackLevel: level >= 0 attaches a hint for the site at depth level + 1 when known;
    // a negative level detaches it.
    void assignStackLevelFor(const std::string& className, int level);

    engine::RefPtr<ZebStackHint> hint_;
};
