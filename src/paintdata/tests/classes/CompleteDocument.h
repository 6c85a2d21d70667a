/*
 * Builds a sample document for tests, checking each creation by name as it goes. The small helpers
 * create a child, attach it to its owner and return its handle, so that nested calls can descend
 * into the tree. The build starts with the material and its stack, then adds layers, and hands the
 * content of one layer to buildActions, which in turn uses buildProcedural. Selections and the
 * colour layer have to exist before the objects that refer to them.
 */
#pragma once

// A document that holds an object of every class a document can hold, built by class name through the data
// framework's handles.

#include "data/src/DataContext.h"

#include <gtest/gtest.h>
#include <string>

namespace PaintClassesTest {

using Qvx::DataContext;
using Qvx::Object;
using Qvx::Struct;

// Builds a document that holds an object of every class that a document can hold, each created by class name.
class DocumentBuilder
{
public:
    explicit DocumentBuilder(DataContext& context)
        : context_(context)
    {
    }

    // The EXPECT checks report the class name and let the build go on, so one run can show several
    // classes that fail. Comparing typeName catches a name that yields an object of another class.
    Object object(const std::string& name)
    {
        Object made = context_.createObject(name);
        EXPECT_FALSE(made.isNull()) << name;
        EXPECT_EQ(made.typeName(), name);
        return made;
    }
    Struct structValue(const std::string& name)
    {
        Struct made = context_.createStruct(name);
        EXPECT_FALSE(made.isNull()) << name;
        return made;
    }
    // An object of `name` appended to the object-array `member` of `owner`.
    Object append(Object owner, const std::string& member, const std::string& name)
    {
        // The child is attached while still in its default state; callers fill it afterwards
        // through the returned handle.
        Object child = object(name);
        owner.appendObject(member, child);
        return child;
    }
    // The counterpart of append for a member that holds a single object.
    Object set(Object owner, const std::string& member, const std::string& name)
    {
        Object child = object(name);
        owner.setObject(member, child);
        return child;
    }
    // Returns nothing, so the structs in this document keep the values they were created with.
    void appendStruct(Object owner, const std::string& member, const std::string& name)
    {
        owner.appendStruct(member, structValue(name));
    }

    // Needs a context that knows the paint-data classes by name; otherwise the checks in object
    // and structValue fail.
    Object build()
    {
        Object document = object("DataDocument");
        Object material = append(document, "materials", "DataMaterial");
        set(material, "normalMapBitmap", "DataBitmap");
        appendStruct(material, "additionalMaps", "DataAdditionalMap");
        appendStruct(material, "uvTiles", "DataUVTile");
        Object stack = append(material, "stacks", "DataMaterialStack");
        append(stack, "channels", "DataChannel");
        // Kept in a variable because the fill action made later refers to this same selection.
        Object selection = append(stack, "selections", "DataSelectionNode");
        // The inner call creates the action list and the outer one appends to it; the same pattern
        // recurs below.
        append(set(selection, "actions", "DataStackActions"), "items", "DataActionFilterBase");
        append(selection, "children", "DataSelectionNode");

        Object layers = set(stack, "stack", "DataStackLayers");
        Object base = append(layers, "items", "DataLayerBase");
        appendStruct(base, "enabledUVTileList", "DataInt2Box");
        appendStruct(base, "perChannelBlending", "DataBlending");
        Object mask = set(base, "maskActions", "DataStackActions");
        // The mask carries the plain action kinds, while the content of the colour layer carries
        // those with sources, brushes and filters.
        for (const char* name : { "DataActionBase", "DataActionSeparator", "DataActionAnchor" }) {
            append(mask, "items", name);
        }
        append(layers, "items", "DataLayerPaintBase");
        Object paintLayer = append(layers, "items", "DataLayerColor");
        buildActions(set(paintLayer, "actions", "DataStackActions"), selection);
        Object folder = append(layers, "items", "DataLayerGroup");
        Object instance = append(set(folder, "subStack", "DataStackLayers"), "items", "DataLayerInstance");
        // Calls setObject directly, because set would create a new layer. The instance has to
        // refer to the colour layer already in the list.
        instance.setObject("model", paintLayer);
        return document;
    }

private:
    // Receives the selection from build so that the fill can refer to an object that is already
    // part of the document.
    void buildActions(Object actions, const Object& selection)
    {
        Object fill = append(actions, "items", "DataActionFill");
        fill.setObject("selection", selection);
        // One fill holds the different source kinds side by side, since its sources member is a
        // list.
        for (const char* name : { "DataSourceBase", "DataSourceUniform", "DataSourceUniformJitter" }) {
            append(fill, "sources", name);
        }
        set(append(fill, "sources", "DataSourceBitmap"), "bitmap", "DataBitmap");
        // This procedural gets outputs, tweaks and inputs; the one of the procedural filter
        // further down stays at its defaults.
        buildProcedural(set(append(fill, "sources", "DataSourceProcedural"), "procedural", "DataProcedural"));
        Object reference = append(fill, "sources", "DataSourceReference");
        appendStruct(set(reference, "reference", "DataReference"), "bindings", "DataReferenceBinding");
        set(reference, "levels", "DataLevels");
        appendStruct(fill, "perChannelBlending", "DataBlending");

        Object group = append(actions, "items", "DataActionGroup");
        // Puts an anchor inside a nested action list, in addition to the one placed directly in
        // the mask.
        append(set(group, "subStack", "DataStackActions"), "items", "DataActionAnchor");
        Object colorSelection = append(actions, "items", "DataActionFilterColorSelection");
        set(colorSelection, "sourceBitmap", "DataBitmap");
        appendStruct(colorSelection, "selectedColors", "DataColor");
        append(actions, "items", "DataActionFilterCompareOp");
        set(append(actions, "items", "DataActionFilterLevels"), "levels", "DataLevels");
        Object filter = append(actions, "items", "DataActionFilterProcedural");
        set(filter, "procedural", "DataProcedural");
        appendStruct(filter, "inputs", "DataProceduralInput");

        set(set(append(actions, "items", "DataActionBrushBase"), "brush", "DataBrush"), "stampsEmitter",
            "DataEmitterBase");
        append(actions, "items", "DataActionPaintBase");
        // The three brushes in this function each get a different emitter class: the base one
        // above, the stroke one here and the physics one for the eraser.
        Object paint = append(actions, "items", "DataActionPaint");
        set(set(paint, "brush", "DataBrush"), "stampsEmitter", "DataEmitterStroke");
        set(paint, "sourceStencil", "DataSourceUniform");
        // These two members are lists and need append, whereas the stencil source is a single
        // object.
        append(paint, "sourceTransparent", "DataSourceUniform");
        append(paint, "sourceColor", "DataSourceUniform");
        Object stroke = append(paint, "strokes", "DataStroke");
        appendStruct(stroke, "points", "DataStrokeKey");
        // Pressure and tilt are separate lists that share one key type.
        appendStruct(stroke, "pressure", "DataTimelineKey");
        appendStruct(stroke, "tilt", "DataTimelineKey");
        append(actions, "items", "DataActionPaintProj");
        // The nested calls return the innermost object, the emitter, which then receives its two
        // tweak lists.
        Object emitter = set(set(append(actions, "items", "DataActionEraser"), "brush", "DataBrush"), "stampsEmitter",
            "DataEmitterPhysics");
        append(emitter, "tweaksEmitter", "DataTweakFloat");
        append(emitter, "tweaksReceiver", "DataTweakResourceUrl");
        append(actions, "items", "DataActionClone");
        append(actions, "items", "DataActionSmudge");
        Object decal = append(actions, "items", "DataActionDecal");
        for (const char* name : { "DataDecalHitBase", "DataDecalHitPunctual", "DataDecalHitRect" }) {
            append(decal, "hits", name);
        }
    }

    // Fills an existing procedural. Its image input gets a uniform source, so the nesting ends
    // there.
    void buildProcedural(Object procedural)
    {
        appendStruct(procedural, "outputs", "DataProceduralOutput");
        // Puts the base tweak and the typed ones into one list, which therefore has to accept
        // mixed classes.
        for (const char* name : { "DataTweakBase", "DataTweakBool", "DataTweakInt", "DataTweakInt2", "DataTweakInt3",
                 "DataTweakInt4", "DataTweakFloat", "DataTweakFloat2", "DataTweakFloat3", "DataTweakFloat4",
                 "DataTweakByteArray", "DataTweakResourceUrl" }) {
            append(procedural, "tweaks", name);
        }
        Object inputs = append(procedural, "sourcesInputs", "DataProceduralInputsSource");
        appendStruct(inputs, "inputs", "DataProceduralInput");
        set(inputs, "source", "DataSourceUniform");
    }

    // Held by reference, so the context must outlive the builder.
    DataContext& context_;
};

} // namespace PaintClassesTest
