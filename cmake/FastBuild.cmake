# What keeps a cold build short: precompiled headers and unity builds.
#
# Precompiled headers: three sets of outside headers (the standard library, Qt, GoogleTest), each
# compiled once by a small target of its own and reused by every target of its kind:
#   engine   cmake/pch/engine.h    the engine libraries (Qt Core and Gui)
#   widgets  cmake/pch/widgets.h   the widget libraries, the program's top and its tools
#   tests    cmake/pch/tests.h     the test binaries (also GoogleTest; their own code at -O1)
# The sets hold no header of the project, so no change of ours rebuilds them; a unit still includes
# what it uses (the set is only read first).
#
# Unity builds: CMake compiles the units of a target in batches of NEMRIX_UNITY_BATCH, each batch
# one compiler run (build/<folder>/CMakeFiles/<target>.dir/Unity/unity_<n>_cxx.cxx). The units of a
# batch share one translation unit, so two file-local names (static functions, names in an
# anonymous namespace, macros) that are alike in two units of a batch clash. A unit that cannot
# share goes into NEMRIX_UNITY_ALONE below (by its path from the project folder) and is compiled on
# its own; renaming is not needed.
#
# -DNEMRIX_PCH=OFF or -DNEMRIX_UNITY=OFF configure a build without either (e.g. to check that every
# unit includes what it uses).

# Qt's moc step of a target waits for nothing but the target's own files: no target includes a header
# another target generates (there are no .ui or .qrc files), so the libraries need not be built one
# after the other.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

option(NEMRIX_PCH "Compile with precompiled headers" ON)
option(NEMRIX_UNITY "Compile the units of a target in batches (unity build)" ON)
set(NEMRIX_UNITY_BATCH 8 CACHE STRING "Units per unity batch")

# Target properties for the libraries of C sources (stand-in vendor libraries and the like): Qt's
# moc has nothing to do there, and its step per target costs seconds.
set(NEMRIX_NO_AUTOGEN AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

# Units compiled on their own, outside any unity batch.
set(NEMRIX_UNITY_ALONE
  app/ProjectPackage.cpp
  bench/bench_counter.cpp
  bench/bench_mmtimer.cpp
  bench/bench_render.cpp
  bench/bench_scope.cpp
  bench/bench_search.cpp
  bench/bench_step.cpp
  bench/bench_ytrecorder.cpp
  src/components/analog/BT_PID_Regler.cpp
  src/components/analog/BT_PI_Regler.cpp
  src/components/analog/SamplePeriod.cpp
  src/components/digital/BT_Addierer_8Bit.cpp
  src/components/digital/BT_DMUX16.cpp
  src/components/digital/BT_MUX16.cpp
  src/components/digital/BT_Register_16Bit.cpp
  src/components/digital/BT_Register_16Bit_transparent.cpp
  src/components/digital/BT_Register_2Bit.cpp
  src/components/digital/BT_Register_2Bit_transparent.cpp
  src/components/digital/BT_Register_4Bit.cpp
  src/components/digital/BT_Register_4Bit_transparent.cpp
  src/components/digital/BT_Register_8Bit.cpp
  src/components/digital/BT_Register_8Bit_transparent.cpp
  src/components/digital/BT_Schieberegister_16Bit.cpp
  src/components/digital/BT_Schieberegister_16Bit_ladbar.cpp
  src/components/digital/BT_Schieberegister_4Bit.cpp
  src/components/digital/BT_Schieberegister_4Bit_ladbar.cpp
  src/components/digital/BT_Schieberegister_8Bit.cpp
  src/components/digital/BT_Schieberegister_8Bit_ladbar.cpp
  src/components/digital/BT_Seg7Decoder.cpp
  src/components/digital/BT_Str_Konstante.cpp
  src/components/digital/BT_Str_Val.cpp
  src/components/digital/BT_String_ASCII.cpp
  src/components/digital/BT_String_Buffer.cpp
  src/components/digital/BT_String_CHR.cpp
  src/components/digital/BT_String_CRC.cpp
  src/components/digital/BT_String_Compare.cpp
  src/components/digital/BT_String_Copy.cpp
  src/components/digital/BT_String_Delete.cpp
  src/components/digital/BT_String_Fomat.cpp
  src/components/digital/BT_String_Hold.cpp
  src/components/digital/BT_String_Index.cpp
  src/components/digital/BT_String_Insert.cpp
  src/components/digital/BT_String_Length.cpp
  src/components/digital/BT_String_Mux.cpp
  src/components/digital/BT_String_Parts.cpp
  src/components/digital/BT_String_Plus.cpp
  src/components/digital/BT_String_Pos.cpp
  src/components/digital/BT_String_Replace.cpp
  src/components/digital/BT_String_Trim.cpp
  src/components/digital/BT_String_Upper.cpp
  src/components/digital/BT_Vergleicher_4Bit.cpp
  src/components/digital/BT_Vergleicher_8Bit.cpp
  src/components/digital/BT_Zaehler_16Bit.cpp
  src/components/digital/BT_Zaehler_16Bit_ladbar.cpp
  src/components/digital/BT_Zaehler_4Bit.cpp
  src/components/digital/BT_Zaehler_4Bit_Dekade.cpp
  src/components/digital/BT_Zaehler_4Bit_dekade_ladbar.cpp
  src/components/digital/BT_Zaehler_4Bit_ladbar.cpp
  src/components/digital/BT_Zaehler_8Bit.cpp
  src/components/digital/BT_Zaehler_8Bit_ladbar.cpp
  src/components/digital/Bt_Addierer_4Bit.cpp
  src/components/digital/Bt_dmux2.cpp
  src/components/digital/Bt_dmux4.cpp
  src/components/digital/Bt_dmux8.cpp
  src/components/digital/Bt_mux2.cpp
  src/components/digital/Bt_mux4.cpp
  src/components/digital/Bt_mux8.cpp
  src/components/digital/Dlg_I2C_Programm.cpp
  src/components/digital/ui/I2CProgramForm.cpp
  src/core/text/formats.cpp
  src/core/ui/Dlg_Sync.cpp
  src/core/ui/Main.cpp
  src/core/ui/MainCommands.cpp
  src/core/ui/MainMacros.cpp
  src/core/ui/PrinterService.cpp
  src/frontpanel/elements/ui/DLG_Schalter_Taster.cpp
  src/frontpanel/elements/ui/FP_Auswahlliste.cpp
  src/frontpanel/elements/ui/FP_COUNTER.cpp
  src/frontpanel/elements/ui/FP_HEX_Eingabe.cpp
  src/frontpanel/elements/ui/FP_Joystick.cpp
  src/frontpanel/elements/ui/FP_NumEingabe.cpp
  src/frontpanel/elements/ui/FP_Poti.cpp
  src/frontpanel/elements/ui/FP_Raendel.cpp
  src/frontpanel/elements/ui/FP_Rahmen.cpp
  src/frontpanel/elements/ui/FP_Schalter.cpp
  src/frontpanel/elements/ui/FP_Setliste.cpp
  src/frontpanel/elements/ui/FP_Slider.cpp
  src/frontpanel/elements/ui/FP_Tastatur.cpp
  src/frontpanel/instruments/BT_MediaPlayer.cpp
  src/frontpanel/instruments/PlotterDrawing.cpp
  src/frontpanel/instruments/ScopeTrace.cpp
  src/frontpanel/instruments/ui/FP_Oszillograph.cpp
  src/frontpanel/instruments/ui/FP_TABELLE.cpp
  src/frontpanel/instruments/ui/FP_Yt_Schreiber.cpp
  src/frontpanel/instruments/ui/Logikanalyser_Kanal_Display.cpp
  src/frontpanel/instruments/ui/Oszillograph.cpp
  src/frontpanel/instruments/ui/Schreiber_Raster.cpp
  src/frontpanel/ui/Dlg_Panel.cpp
  src/frontpanel/ui/Frontpl.cpp
  src/frontpanel/ui/Frontpl_Web.cpp
  src/frontpanel/ui/Printout.cpp
  src/frontpanel/ui/Sizer.cpp
  src/hardware/boards/Io_USB_Warrior.cpp
  src/hardware/boards/PMDCommon.cpp
  src/hardware/boards/io_ELV_UDA7.cpp
  src/hardware/boards/io_Meilhaus_IDS.cpp
  src/hardware/boards/io_PMD_RL_Temp.cpp
  src/hardware/boards/io_Velleman_K8055_USB.cpp
  src/hardware/boards/io_Velleman_K8061_USB.cpp
  src/hardware/framework/Io_lpt.cpp
  src/hardware/framework/ui/Dlg_Hersteller40.cpp
  src/hardware/meters/Mm_Segment.cpp
  src/hardware/modules/IO_CSI7002.cpp
  src/hardware/modules/IO_ChromoFlex.cpp
  src/hardware/modules/IO_KolterUSB.cpp
  src/hardware/modules/IO_Kolter_PCI_Analog.cpp
  src/hardware/modules/IO_Kolter_PCI_Digital.cpp
  src/hardware/modules/IO_S610.cpp
  src/hardware/modules/IO_S812.cpp
  src/hardware/modules/IO_VModulAD.cpp
  src/hardware/modules/IO_VolqurCalvir.cpp
  src/hardware/modules/Io_ELV_UAD8.cpp
  src/hardware/modules/Io_clab.cpp
  src/hardware/modules/Io_con8k.cpp
  src/hardware/modules/Io_pio32.cpp
  src/hardware/modules/ui/DLG_LCDFormat.cpp
  src/hardware/modules/ui/Dlg_LCD.cpp
  src/hardware/protocols/IO_ModbusTCP.cpp
  src/hardware/protocols/IO_TCP_Pure.cpp
  src/hardware/protocols/io_TCP.cpp
  src/platform/EzUsbController.cpp
  src/platform/HidDevice.cpp
  src/platform/MailTransport.cpp
  src/platform/MidiDevices.cpp
  src/platform/SerialDevice.cpp
  src/platform/ShellOpen.cpp
  # also compiled into the web companion's library: on its own, so a binary linking both pulls one copy
  src/platform/SocketOwner.cpp
  src/platform/WaveInput.cpp
  src/platform/WindowMessages.cpp
  src/uikit/KitCustomContainer.cpp
  src/uikit/KitDraw.cpp
  src/uikit/KitGlyph.cpp
  src/uikit/KitStartup.cpp
  src/uikit/KitSysQuery.cpp
  src/uikit/ui/KitCustomEdit.cpp
  src/uikit/ui/KitSpeedButton.cpp
  tests/components/analog/test_Controllers.cpp
  tests/components/analog/test_DynamicElements.cpp
  tests/components/analog/test_Formula.cpp
  tests/components/analog/test_Generators.cpp
  tests/components/analog/test_JumpsAndRunControl.cpp
  tests/components/analog/test_MovingAverage.cpp
  tests/components/analog/test_SamplePeriod.cpp
  tests/components/analog/test_SignalBlocks.cpp
  tests/components/analog/test_StaticElements.cpp
  tests/components/digital/test_Counters.cpp
  tests/components/digital/test_FlipFlops.cpp
  tests/components/digital/test_GateFamily.cpp
  tests/components/digital/test_GatesOnBoard.cpp
  tests/components/digital/test_I2CMaster.cpp
  tests/components/digital/test_Memories.cpp
  tests/components/digital/test_Multiplexers.cpp
  tests/components/digital/test_Registers.cpp
  tests/components/digital/test_TextComponents.cpp
  tests/components/digital/test_TimingAndDecoders.cpp
  tests/components/digital/ui/test_TextFrontComponents.cpp
  tests/components/system/test_EmailComponent.cpp
  tests/components/system/test_FileAccess.cpp
  tests/components/system/test_HotkeyComponents.cpp
  tests/components/system/test_MeasurementRecorder.cpp
  tests/components/system/test_ProgramStart.cpp
  tests/components/system/test_Sampler.cpp
  tests/components/system/test_StringInfo.cpp
  tests/components/system/test_WindowMessage.cpp
  tests/components/system/ui/test_UserLibraryDialog.cpp
  tests/core/board/test_BT_Textlabel.cpp
  tests/core/board/test_DesignBlock.cpp
  tests/core/board/test_Schaltung.cpp
  tests/core/board/test_Segment.cpp
  tests/core/files/test_FrontplWindowBlock.cpp
  tests/core/files/test_Startup.cpp
  tests/core/model/test_Bauteil.cpp
  tests/core/model/test_BauteilPin.cpp
  tests/core/model/test_GrundBT.cpp
  tests/core/model/test_GrundBTPaint.cpp
  tests/core/model/test_Props.cpp
  tests/core/palette/test_LibraryGroups.cpp
  tests/core/palette/test_PartsList.cpp
  tests/core/run/test_RunNets.cpp
  tests/core/stream/test_Codepage.cpp
  tests/core/stream/test_DecimalText.cpp
  tests/core/stream/test_IniFile.cpp
  tests/core/stream/test_ObjectStream.cpp
  tests/core/stream/test_RealCodecs.cpp
  tests/core/text/test_PinValueText.cpp
  tests/core/text/test_Translator.cpp
  tests/core/text/test_formats.cpp
  tests/core/ui/test_AuxWindows.cpp
  tests/core/ui/test_DialogWalk.cpp
  tests/core/ui/test_Dlg_Default.cpp
  tests/core/ui/test_Dlg_SyncFrame.cpp
  tests/core/ui/test_IUpdater.cpp
  tests/core/ui/test_MainCommands.cpp
  tests/core/ui/test_MainWindow.cpp
  tests/core/ui/test_ProjectPackage.cpp
  tests/core/ui/test_QuickSearch.cpp
  tests/frontpanel/elements/test_FP_ASCII_Display.cpp
  tests/frontpanel/elements/test_FP_HEX.cpp
  tests/frontpanel/elements/test_FP_Joystick.cpp
  tests/frontpanel/elements/test_FP_NumEingabe.cpp
  tests/frontpanel/elements/test_FP_Poti.cpp
  tests/frontpanel/elements/test_FP_Slider.cpp
  tests/frontpanel/elements/test_FP_Tastatur.cpp
  tests/frontpanel/elements/test_NumDisplay.cpp
  tests/frontpanel/elements/test_Projektor.cpp
  tests/frontpanel/elements/test_Ranges.cpp
  tests/frontpanel/elements/test_StepValues.cpp
  tests/frontpanel/elements/test_Zeigerinstrument.cpp
  tests/frontpanel/instruments/test_BT_Oszillograph.cpp
  tests/frontpanel/instruments/test_SwitchingTimes.cpp
  tests/frontpanel/instruments/ui/test_AlarmClock.cpp
  tests/frontpanel/instruments/ui/test_Browser.cpp
  tests/frontpanel/instruments/ui/test_HexSelection.cpp
  tests/frontpanel/instruments/ui/test_MediaPlayer.cpp
  tests/frontpanel/instruments/ui/test_Oszillograph.cpp
  tests/frontpanel/instruments/ui/test_Stiftplotter.cpp
  tests/frontpanel/instruments/ui/test_Stopwatch.cpp
  tests/frontpanel/instruments/ui/test_Tabelle.cpp
  tests/frontpanel/instruments/ui/test_TimeSwitches.cpp
  tests/frontpanel/instruments/ui/test_YtRecorder.cpp
  tests/frontpanel/ui/test_FP_Designer.cpp
  tests/frontpanel/ui/test_FP_Editing.cpp
  tests/frontpanel/ui/test_FP_Element.cpp
  tests/frontpanel/ui/test_FP_Web.cpp
  tests/frontpanel/ui/test_FrontCoupling.cpp
  tests/frontpanel/ui/test_Frontpl.cpp
  tests/frontpanel/ui/test_GradBtn.cpp
  tests/frontpanel/ui/test_IAgaloLED.cpp
  tests/frontpanel/ui/test_LcdDisplay.cpp
  tests/frontpanel/ui/test_LookDialogs.cpp
  tests/frontpanel/ui/test_PrintPreview.cpp
  tests/frontpanel/ui/test_QMXButton.cpp
  tests/frontpanel/ui/test_WebCompanion.cpp
  tests/frontpanel/ui/test_WebPublishing.cpp
  tests/hardware/boards/test_Deditec.cpp
  tests/hardware/boards/test_ELV_UDA7.cpp
  tests/hardware/boards/test_ETDL.cpp
  tests/hardware/boards/test_FTDI.cpp
  tests/hardware/boards/test_IOWarrior.cpp
  tests/hardware/boards/test_IO_Velleman_K8056_Relaiskarte.cpp
  tests/hardware/boards/test_K8000.cpp
  tests/hardware/boards/test_LabJack.cpp
  tests/hardware/boards/test_Meilhaus.cpp
  tests/hardware/boards/test_Meilhaus_IDS.cpp
  tests/hardware/boards/test_OpenLayer.cpp
  tests/hardware/boards/test_PMD.cpp
  tests/hardware/boards/test_Phidgets.cpp
  tests/hardware/boards/test_Quancom.cpp
  tests/hardware/boards/test_RoboInterface.cpp
  tests/hardware/boards/test_TCTEC_Top16.cpp
  tests/hardware/boards/test_Velleman.cpp
  tests/hardware/boards/test_Wasco.cpp
  tests/hardware/framework/test_IO_Com_D.cpp
  tests/hardware/framework/test_Io_joyst.cpp
  tests/hardware/framework/test_Io_lpt.cpp
  tests/hardware/framework/test_Io_ports.cpp
  tests/hardware/framework/test_Pin_edit.cpp
  tests/hardware/framework/ui/test_DLG_Hardware.cpp
  tests/hardware/modules/test_IO_ELV_UIO88.cpp
  tests/hardware/modules/test_IO_EasyBus.cpp
  tests/hardware/modules/test_IO_HygroSens_USB.cpp
  tests/hardware/modules/test_IO_KolterUSB.cpp
  tests/hardware/modules/test_IO_M232.cpp
  tests/hardware/modules/test_IO_USB_Serai812.cpp
  tests/hardware/modules/test_IO_VModul.cpp
  tests/hardware/modules/test_IO_VModulAD.cpp
  tests/hardware/modules/test_IO_Wetter.cpp
  tests/hardware/modules/test_Io_ELV_UAD8.cpp
  tests/hardware/modules/test_Io_Voltcraft_AN80.cpp
  tests/hardware/modules/test_Io_elvan.cpp
  tests/hardware/modules/test_Io_hytec.cpp
  tests/hardware/modules/test_Io_relse.cpp
  tests/hardware/modules/test_io_ELV_CSI8.cpp
  tests/hardware/modules/ui/test_Dlg_LCD.cpp
  tests/hardware/protocols/test_IO_TCP_Pure.cpp
  tests/hardware/protocols/test_IO_Teracom.cpp
  tests/hardware/protocols/test_Io_com.cpp
  tests/hardware/protocols/test_MidiPorts.cpp
  tests/hardware/protocols/test_SnmpCodec.cpp
  tests/hardware/protocols/test_io_TCP.cpp
  tests/platform/test_Locale.cpp
  tests/platform/test_MidiDevices.cpp
  tests/platform/test_PortAccess.cpp
  tests/platform/test_ProcessorTimes.cpp
  tests/platform/test_ShellExecute.cpp
  tests/platform/test_ShellOpen.cpp
  tests/platform/test_SocketOwner.cpp
  tests/platform/test_VendorLibrary.cpp
  tests/uikit/test_KitBevel.cpp
  tests/uikit/test_KitBitmapList.cpp
  tests/uikit/test_KitClass.cpp
  tests/uikit/test_KitDateCurrency.cpp
  tests/uikit/test_KitDraw.cpp
  tests/uikit/test_KitFaceController.cpp
  tests/uikit/test_KitGlyph.cpp
  tests/uikit/test_KitImageList.cpp
  tests/uikit/test_KitIniCtrl.cpp
  tests/uikit/test_KitStartup.cpp
  tests/uikit/test_KitSysInfo.cpp
  tests/uikit/test_KitTimer.cpp
  tests/uikit/test_KitUtils.cpp
  tests/uikit/ui/test_KitBrowseDlg.cpp
  tests/uikit/ui/test_KitBrowseEdit.cpp
  tests/uikit/ui/test_KitComboBoxes.cpp
  tests/uikit/ui/test_KitControls.cpp
  tests/uikit/ui/test_KitEditAutoComplete.cpp
  tests/uikit/ui/test_KitEdits.cpp
  tests/uikit/ui/test_KitFontSelectors.cpp
  tests/uikit/ui/test_KitLEDLabel.cpp
  tests/uikit/ui/test_KitListBox.cpp
  tests/uikit/ui/test_KitListBoxes.cpp
  tests/uikit/ui/test_KitMemo.cpp
  tests/uikit/ui/test_KitParentPanel.cpp
  tests/uikit/ui/test_KitScrollBar.cpp
  tests/uikit/ui/test_KitWndProc.cpp
)

# The targets holding the precompiled headers, made on first use: an empty unit with the compile
# settings of the targets that reuse the header (the same Qt modules, so the same definitions).
function(nemrix_pch_donor FLAVOUR)
  set(donor nemrix_pch_${FLAVOUR})
  if(TARGET ${donor})
    return()
  endif()
  add_library(${donor} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/donor.cpp)
  target_link_libraries(${donor} PRIVATE Qt6::Core Qt6::Gui Qt6::Network Qt6::SerialPort Qt6::SerialBus)
  if(FLAVOUR STREQUAL "widgets" OR FLAVOUR STREQUAL "tests")
    target_link_libraries(${donor} PRIVATE Qt6::Widgets Qt6::PrintSupport Qt6::Svg Qt6::Multimedia
                          Qt6::MultimediaWidgets)
  endif()
  if(FLAVOUR STREQUAL "tests")
    target_link_libraries(${donor} PRIVATE GTest::gtest)
    target_compile_options(${donor} PRIVATE -O1)
  endif()
  set_target_properties(${donor} PROPERTIES ${NEMRIX_NO_AUTOGEN})
  target_precompile_headers(${donor} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${FLAVOUR}.h)
endfunction()

# Targets whose compile settings differ where the headers look cannot reuse the shared header and
# compile one of their own: the two that take librtmidi's flags, whose -pthread defines _REENTRANT.
set(NEMRIX_OWN_PCH nemrix_platform test_protocols)

#   nemrix_fast_build(<target> engine|widgets|tests)
function(nemrix_fast_build TARGET FLAVOUR)
  if(FLAVOUR STREQUAL "tests")
    # Test code at -O1: the same results (no fast-math, no contraction of floating-point
    # operations) and a good part less compile time; the libraries under test stay at the build
    # type's level.
    target_compile_options(${TARGET} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O1>)
  endif()
  if(NEMRIX_PCH)
    if("${TARGET}" IN_LIST NEMRIX_OWN_PCH)
      target_precompile_headers(${TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${FLAVOUR}.h)
    else()
      nemrix_pch_donor(${FLAVOUR})
      target_precompile_headers(${TARGET} REUSE_FROM nemrix_pch_${FLAVOUR})
    endif()
  endif()
  if(NEMRIX_UNITY)
    set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${NEMRIX_UNITY_BATCH})
    get_target_property(sources ${TARGET} SOURCES)
    set(alone "")
    foreach(src ${sources})
      get_filename_component(path "${src}" ABSOLUTE)
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${path}")
      if(rel IN_LIST NEMRIX_UNITY_ALONE)
        list(APPEND alone "${src}")
      endif()
    endforeach()
    if(alone)
      set_source_files_properties(${alone} TARGET_DIRECTORY ${TARGET} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
endfunction()
